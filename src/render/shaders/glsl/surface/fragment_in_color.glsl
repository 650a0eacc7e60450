layout(location = 2) smooth in vec4 v_Color;
