#version 400
