// The temporal programs reproject with the per-pixel motion.
#define SMAA_REPROJECTION 1
