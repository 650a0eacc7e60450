layout(location = 5) in float transform_corrected_z;
