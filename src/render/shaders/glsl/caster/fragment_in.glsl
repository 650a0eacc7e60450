layout(location = 6) smooth in float smooth_corrected_z;
