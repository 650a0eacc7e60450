layout(location = 4) out float v_y;
