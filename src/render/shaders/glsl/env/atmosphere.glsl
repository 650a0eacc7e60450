// Single Rayleigh and Mie scattering of the first light in a spherical
// atmosphere, one ray per pixel from a point on the planet's surface (the
// origin of the world is the planet's top). The optical depth towards the
// light is an analytic column density over the curved planet, so only the
// view ray is marched. The noise texture is bound for the program and not
// read: its output does not depend on it.
uniform sampler2D u_NoiseTexture;

layout(location = 0) out vec4 fragColor;

const float kAtmoPi = 3.141592;

// (near, far) distances along the ray to the sphere of the radius around
// the planet's centre; (100000, -100000) when the ray misses it.
vec2 RaySphere(vec3 origin, vec3 direction, float radius)
{
    float b = dot(origin, direction);
    float c = dot(origin, origin) - radius * radius;
    float d = b * b - c;
    if (d < 0.0)
        return vec2(100000.0, -100000.0);
    d = sqrt(d);
    return vec2(-b - d, -b + d);
}

float ColumnHeight(float u, float xb, float h2, float h1, float hb, float a)
{
    float du = u - xb;
    return (0.5 * a * h2 * du + h1) * du + hb;
}

// Air column between the coordinates xs and xe of a straight line that
// passes the planet's centre at squared distance z2, for the scale height H.
float ColumnSegment(float xs, float xe, float z2, float R, float H)
{
    const float a = 0.45;
    const float b = 0.45;
    float x0 = sqrt(max(R * R - z2, 0.0));
    float R1 = R + 6.0 * H;
    float x1 = sqrt(max(R1 * R1 - z2, 0.0));
    float xb = x0 + (x1 - x0) * b;
    float rb = sqrt(xb * xb + z2);
    float h2 = z2 / (rb * rb * rb);
    float h1 = xb / rb;
    float hb = rb - R;
    float rho0 = exp(-ColumnHeight(x0, xb, h2, h1, hb, a) / H);
    float rhoE = exp(-ColumnHeight(abs(xe), xb, h2, h1, hb, a) / H);
    float rhoS = exp(-ColumnHeight(abs(xs), xb, h2, h1, hb, a) / H);
    float sigma = sign(xe) * max(H / h1 * (rho0 - rhoE), 0.0) - sign(xs) * max(H / h1 * (rho0 - rhoS), 0.0);
    return min(abs(sigma), 1e20);
}

// The column from P along V over the length x.
float ColumnDensity(vec3 P, vec3 V, float x, float R, float H)
{
    float xz = -dot(P, V);
    float z2 = dot(P, P) - xz * xz;
    return ColumnSegment(-xz, x - xz, z2, R, H);
}

vec3 UnprojectWindow(vec2 window, float depth)
{
    vec2 halfSize = u_Viewport.zw * 0.5;
    vec3 ndc;
    ndc.xy = (window - halfSize) / halfSize;
    ndc.z = (depth - (u_DepthRange.x + u_DepthRange.y) * 0.5) / (u_DepthRange.z * 0.5);
    vec4 world = u_InvViewMatrix * u_InvProjectionMatrix * vec4(ndc, 1.0);
    return world.xyz / world.w;
}

vec3 Scattering(vec3 origin, vec3 r)
{
    float R = u_PlanetRadius;
    vec3 r0 = vec3(0.0, R, 0.0) + origin;
    // A light at the origin has no direction: the sun stands at the zenith.
    vec3 s = dot(u_Light0.SourcePos, u_Light0.SourcePos) > 0.0 ? normalize(u_Light0.SourcePos) : vec3(0.0, 1.0, 0.0);
    float g = u_MiePreferredScaterringDirection;
    vec2 p = RaySphere(r0, r, u_AtmoSphereRadius);
    if (p.x > p.y)
        return vec3(0.0);
    float t1 = p.y;
    float end = p.y;
    // The planet ends the rays that go down into it. The start lies on its
    // surface, where rounding may put it on either side: a ray going down
    // meets the ground at once, one going up never does.
    vec2 ground = RaySphere(r0, r, R);
    if (ground.x <= ground.y && dot(r0, r) < 0.0)
        end = min(end, max(ground.x, 0.0));
    // From inside the atmosphere the march starts at the eye and covers the
    // ray up to its end. The near crossing then lies behind the eye, and a
    // step of (end - near) / 8 taken from the eye would run past the end by
    // as much: into the planet for a ray that meets the ground (negative
    // heights, whose densities overflow), out through the air for one that
    // goes up (behind the eye the crossing runs through the whole planet,
    // so the zenith's first sample would lie eight times above the air).
    float start = max(p.x, 0.0);
    float stepSize = (end - start) / 8.0;
    float viewRayleigh = 0.0, viewMie = 0.0;
    vec3 sumRayleigh = vec3(0.0), sumMie = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        vec3 position = r0 + r * ((float(i) + 0.5) * stepSize);
        float h = length(position) - R;
        float stepRayleigh = exp(-h / u_RayleighScaleHeight) * stepSize;
        float stepMie = exp(-h / u_MieScaleHeight) * stepSize;
        viewRayleigh += stepRayleigh;
        viewMie += stepMie;
        float sunRayleigh = ColumnDensity(position, s, t1, R, u_RayleighScaleHeight);
        float sunMie = ColumnDensity(position, s, t1, R, u_MieScaleHeight);
        vec3 attenuation = exp(-(u_MieScatteringCoefficient * (viewMie + sunMie) +
                                 u_RayleighScatteringCoeffs * (viewRayleigh + sunRayleigh)));
        sumRayleigh += stepRayleigh * attenuation;
        sumMie += stepMie * attenuation;
    }
    float mu = dot(r, s);
    float phaseRayleigh = 3.0 / (16.0 * kAtmoPi) * (1.0 + mu * mu);
    float phaseMie = 3.0 / (8.0 * kAtmoPi) * ((1.0 - g * g) * (1.0 + mu * mu)) /
                     (pow(1.0 + g * g - 2.0 * mu * g, 1.5) * (2.0 + g * g));
    return u_SunIntensity * (phaseRayleigh * u_RayleighScatteringCoeffs * sumRayleigh +
                             phaseMie * u_MieScatteringCoefficient * sumMie);
}

void main()
{
    vec3 O = UnprojectWindow(gl_FragCoord.xy, 0.0);
    vec3 E = UnprojectWindow(gl_FragCoord.xy, 1.0);
    vec3 r = normalize(E - O);
    vec3 groundColor = E.y <= 0.0 ? pow(u_GroundColor, vec3(2.2)) : vec3(0.0);
    fragColor.rgb = groundColor + Scattering(O, r);
}
