// The last-hit-point flash palette. Red, blue and alpha are cut to 0 or 1 at
// one half (green is kept), then: dark texels vanish, reddish ones turn pure
// red, blue ones the palette's blue and bright-green ones pure red. The draw
// colour and alpha are not applied.
precision mediump float;
varying vec2 v_vTexcoord;
uniform sampler2D vn_BaseTexture;
void main() {
    vec4 c = texture2D(vn_BaseTexture, v_vTexcoord);
    c.r = step(0.5, c.r);
    c.b = step(0.5, c.b);
    c.a = step(0.5, c.a);
    if (c.r + c.g + c.b <= 0.5) c = vec4(0.0);
    if (c.r - c.g >= 0.5) c = vec4(1.0, 0.0, 0.0, c.a);
    if (c.b >= 0.8 && c.g < 0.8) c = vec4(0.0, 126.0 / 256.0, 1.0, c.a);
    if (c.g >= 0.8) c = vec4(1.0, 0.0, 0.0, c.a);
    gl_FragColor = c;
}
