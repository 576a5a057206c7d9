// The game's view scripts and light stamps at play-room scale: n instances
// each calling scrOutofview and scrInView, as one frame's enemies and bullets
// do (good: 2,000 calls, n = 1,000, under 0.5 ms), and 200 drawShade stamps
// into the shade surface on llvmpipe, finished on the GPU (good: under 0.3 ms).
// Beside them, the same 200 stamps' pixels drawn with GL alone, in 200 draws
// and in one: what the rasteriser needs for those pixels whatever calls it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "GamePlaceholders.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

SValue CallNamed(const char* name, std::vector<SValue> args) {
    int index = -1;
    if (!Function_Find(name, &index)) return SValue::Real(-1);
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(args.size()), index, pointers.data());
    return result;
}

// The game started on its embedded archive, in the play room with view 0 at (0, 1000).
struct GameInPlayRoom {
    std::filesystem::path folder;
    bool ok = false;
    GameInPlayRoom() {
        folder = std::filesystem::temp_directory_path() / ("vn_gamectl_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Runner_SetDirectories(folder.c_str(), folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        if (!Runner_GameRunning()) return;
        Run_FrameWaiting = false;
        Runner_Tick();
        CallNamed("room_goto", {SValue::Real(game::room::rmMain)});
        Runner_Tick();
        const SValue camera = CallNamed("view_get_camera", {SValue::Real(0)});
        CallNamed("camera_set_view_pos", {camera, SValue::Real(0), SValue::Real(1000)});
        ok = Runner_GameRunning() && Room_CurrentIndex == game::room::rmMain;
    }
    ~GameInPlayRoom() {
        Runner_EndAndReset();
        Runner_ClearFirstRun();
        Runner_ForgetGameDirectories();
        Code_SetCompiledGame(nullptr);
        Run_FrameWaiting = true;
        std::filesystem::remove_all(folder);
    }
    std::vector<CInstance*> Instances(int n) {
        std::vector<CInstance*> made;
        for (int i = 0; i < n; ++i) {
            const SValue id = CallNamed("instance_create_depth", {SValue::Real(8 + (i * 7) % 150), SValue::Real(1010 + (i * 13) % 270),
                                                                  SValue::Real(0), SValue::Real(game::object::Credit)});
            made.push_back(Instance_IdMap.Find(id.ToInt32()));
        }
        return made;
    }
};

ScriptRoutine Script(int32_t code) { return reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine); }

void BM_GameViewScripts(benchmark::State& state) {
    GameInPlayRoom game;
    if (!game.ok) {
        state.SkipWithError("the game did not reach the play room");
        return;
    }
    const std::vector<CInstance*> instances = game.Instances(int(state.range(0)));
    ScriptRoutine outOfView = Script(game::code::vnx_Script_scrOutofview);
    ScriptRoutine inView = Script(game::code::vnx_Script_scrInView);
    SValue margins[3] = {SValue::Real(16), SValue::Real(0), SValue::Real(0)};
    SValue* arguments[3] = {&margins[0], &margins[1], &margins[2]};
    for (auto _ : state) {
        double inside = 0;
        for (CInstance* instance : instances) {
            SValue result;
            outOfView(instance, instance, result, 0, nullptr);
            inView(instance, instance, result, 3, arguments);
            inside += result.real;
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_GameViewScripts)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_GameDrawShade200Llvmpipe(benchmark::State& state) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    CHeadlessContext context;
    if (!context.Open(320, 568)) {
        state.SkipWithError("no headless GL");
        return;
    }
    GLC_SetMode(false, true);
    GR_SetDisplaySize(320, 568);
    TexturesM_SetBaseFramebuffer(context.Framebuffer(), 320, 568);
    GR_D3D_Init(nullptr, 320, 568, 0);
    {
        GameInPlayRoom game;
        if (!game.ok) {
            state.SkipWithError("the game did not reach the play room");
            return;
        }
        const std::vector<CInstance*> instances = game.Instances(200);
        ScriptRoutine shade = Script(game::code::vnx_Script_drawShade);
        SValue surface;
        Variable_GetOnInstance(g_pGlobal, 100000 + game::var::surfaceShade, ARRAY_INDEX_NONE, &surface);
        // One untimed round first: the rasteriser compiles its shader variants
        // at their first use, which on a busy machine can take longer than
        // the whole measurement and would be reported as a single iteration.
        for (CInstance* instance : instances) {
            SValue result;
            shade(instance, instance, result, 0, nullptr);
        }
        benchmark::DoNotOptimize(CallNamed("surface_getpixel", {surface, SValue::Real(1), SValue::Real(1)}));
        int draws = 0;
        for (auto _ : state) {
            const int before = GR_BatchCount;
            for (CInstance* instance : instances) {
                SValue result;
                shade(instance, instance, result, 0, nullptr);
            }
            draws = GR_BatchCount - before;
            // Waits for the GPU to finish the stamps.
            benchmark::DoNotOptimize(CallNamed("surface_getpixel", {surface, SValue::Real(1), SValue::Real(1)}));
        }
        // Draw calls of the 200 stamps (each stamp sets and resets the target, which flushes).
        state.counters["draws"] = draws;
    }
    GR_ReleaseGL();
}
BENCHMARK(BM_GameDrawShade200Llvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

GLuint CompileProgram(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    for (const auto& [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "in_Position");
    glBindAttribLocation(program, 1, "in_TextureCoord");
    glBindAttribLocation(program, 2, "in_Colour");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

// 200 light stamps as GL alone draws them: 16 x 16 textured quads, alpha
// blended into a 160 x 284 RGBA target at the drawShade benchmark's places,
// then one pixel read back. range(0) is the number of draws they take (1 or
// 200). The shaders are the least that draws a textured, tinted quad; the
// runner's own pair takes the same time for these pixels.
void BM_GLStamps200Llvmpipe(benchmark::State& state) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    CHeadlessContext context;
    if (!context.Open(320, 568)) {
        state.SkipWithError("no headless GL");
        return;
    }
    const GLuint program = CompileProgram(
        "uniform mat4 u_Projection;\n"
        "attribute vec3 in_Position;\nattribute vec2 in_TextureCoord;\nattribute vec4 in_Colour;\n"
        "varying vec2 v_vTexcoord;\nvarying vec4 v_vColour;\n"
        "void main() { gl_Position = u_Projection * vec4(in_Position, 1.0); v_vColour = in_Colour; v_vTexcoord = in_TextureCoord; }\n",
        "precision mediump float;\nuniform sampler2D u_Texture;\nvarying vec2 v_vTexcoord;\nvarying vec4 v_vColour;\n"
        "void main() { gl_FragColor = v_vColour * texture2D(u_Texture, v_vTexcoord); }\n");
    if (!program) {
        state.SkipWithError("the shaders did not link");
        return;
    }
    GLuint textures[2], framebuffer = 0;
    glGenTextures(2, textures);
    const std::vector<uint32_t> light(16 * 16, 0x80FFFFFFu);
    const GLsizei sizes[2][2] = {{16, 16}, {160, 284}};
    for (int t = 0; t < 2; ++t) {
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sizes[t][0], sizes[t][1], 0, GL_RGBA, GL_UNSIGNED_BYTE, t == 0 ? light.data() : nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    glViewport(0, 0, 160, 284);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glUseProgram(program);
    const float projection[16] = {2.0f / 160, 0, 0, 0, 0, 2.0f / 284, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_Projection"), 1, GL_FALSE, projection);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    struct Vertex {
        float x, y, z, u, v;
        uint32_t colour;
    };
    std::vector<Vertex> vertices;
    for (int i = 0; i < 200; ++i) {
        const float x = float((i * 7) % 150), y = float((i * 13) % 270);
        const Vertex corners[6] = {{x, y, 0, 0, 0, ~0u},           {x + 16, y, 0, 1, 0, ~0u}, {x + 16, y + 16, 0, 1, 1, ~0u},
                                   {x + 16, y + 16, 0, 1, 1, ~0u}, {x, y + 16, 0, 0, 1, ~0u}, {x, y, 0, 0, 0, ~0u}};
        vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    }
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), &vertices[0].x);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &vertices[0].u);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &vertices[0].colour);
    const int draws = int(state.range(0)), perDraw = 1200 / draws;
    auto stamp = [&] {
        for (int d = 0; d < draws; ++d) glDrawArrays(GL_TRIANGLES, d * perDraw, perDraw);
        uint8_t pixel[4];
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    };
    stamp();  // the rasteriser compiles its shader variants at their first use
    for (auto _ : state) stamp();
    state.counters["draws"] = draws;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    glDeleteProgram(program);
}
BENCHMARK(BM_GLStamps200Llvmpipe)->Arg(200)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
