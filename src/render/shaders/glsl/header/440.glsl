#version 440
