// The afterimage: a red silhouette of the bright-green parts of the sprite,
// striped by keeping only the room columns with an odd x. The draw colour and
// alpha are not applied. "vy" is declared for the callers that set it.
precision mediump float;
varying vec2 v_vTexcoord;
varying float v_vRoomX;
uniform sampler2D vn_BaseTexture;
uniform float vy;
void main() {
    if (mod(floor(v_vRoomX), 2.0) < 0.5) discard;
    vec4 texel = texture2D(vn_BaseTexture, v_vTexcoord);
    gl_FragColor = texel.g >= 0.7 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0);
}
