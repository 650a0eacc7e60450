#version 440
#extension GL_ARB_shader_draw_parameters : enable
#extension GL_ARB_enhanced_layouts : enable
