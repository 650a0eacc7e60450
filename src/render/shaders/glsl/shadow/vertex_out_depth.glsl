layout(location = 5) out float transform_corrected_z;
