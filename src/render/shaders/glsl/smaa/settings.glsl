// The reference shader's settings: GLSL 4 and the ULTRA preset (threshold
// 0.05, 32 search steps, 16 diagonal search steps, corner rounding 25; the
// local contrast adaptation keeps its factor 2.0), the render target's
// metrics from the viewport. The 3D programs premultiply their clip
// positions by (0.5, -0.5) before they subtract them, so the stored motion
// is already in texture coordinates, but with y growing downwards; this
// target's texture coordinates grow upwards, so only y turns round.
#define SMAA_GLSL_4 1
#define SMAA_PRESET_ULTRA 1
#define SMAA_RT_METRICS vec4(1.0 / u_Viewport.z, 1.0 / u_Viewport.w, u_Viewport.z, u_Viewport.w)
#define SMAA_DECODE_VELOCITY(sample) vec2((sample).r, -(sample).g)
