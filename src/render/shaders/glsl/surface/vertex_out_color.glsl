layout(location = 2) smooth out vec4 v_Color;
