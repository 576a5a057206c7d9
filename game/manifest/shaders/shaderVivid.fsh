// Palette 14, "VIVID". Every pixel of the finished frame falls into one of
// four classes and takes the palette's colour of its class. Red, blue and
// alpha are cut to 0 or 1 at one half (green is kept); then, each later test
// overriding an earlier one: dark, main (red without much green), special
// (blue) and light (bright green). A pixel of no class keeps its cut colour.
// The draw colour and alpha are not applied. Colours are numerators of 256.
precision mediump float;
varying vec2 v_vTexcoord;
uniform sampler2D vn_BaseTexture;
const vec3 colorL = vec3(255.0, 247.0, 255.0) / 256.0;
const vec3 colorM = vec3(202.0, 0.0, 0.0) / 256.0;
const vec3 colorD = vec3(0.0, 48.0, 70.0) / 256.0;
const vec3 colorS = vec3(73.0, 106.0, 181.0) / 256.0;
void main() {
    vec4 texel = texture2D(vn_BaseTexture, v_vTexcoord);
    float r = step(0.5, texel.r);
    float g = texel.g;
    float b = step(0.5, texel.b);
    float a = step(0.5, texel.a);
    bool light = g >= 0.8;
    bool special = b == 1.0 && !light;
    bool isMain = r - g >= 0.5;
    bool dark = 1.0 - r - g - b >= 0.5;
    vec3 colour = vec3(r, g, b);
    if (dark) colour = colorD;
    if (isMain) colour = colorM;
    if (special) colour = colorS;
    if (light) colour = colorL;
    gl_FragColor = vec4(colour, a);
}
