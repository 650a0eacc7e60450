layout(location = 4) in float v_y;
