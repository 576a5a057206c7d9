// Global built-in variables: arguments, constants, the current room with its
// backgrounds and views, room changes and speed, score, lives and health,
// input, captions and the last error, directories, date and events.
#include <gtest/gtest.h>

#include <filesystem>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Function/Function_Date.h"
#include "Function/Function_File.h"
#include "EventRecorder.h"
#include "Font/Font_Class.h"
#include "IO/IO_Main.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Score.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Main.h"
#include "Devize/Vornic.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_View.h"
#include "Platform/Timing.h"

namespace {

class GlobalVariables : public testing::Test {
protected:
    void SetUp() override {
        // Cleared before each test so that Code_Error_LastText and the error variables see only
        // what this test reports.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // Three stored rooms in the room order, the second of them running (in
        // a room of its own, as room switching makes one).
        Room_Init();
        // Room_Init comes first, then three Room_Add calls make the stored rooms 0, 1 and 2 that
        // the order below refers to.
        for (int i = 0; i < 3; ++i) Room_Add();
        const uint32_t order[] = {0, 1, 2};
        // With this order room_first reads 0 and room_last reads 2, and index 7 in the room test
        // names no room.
        Room_SetOrder(order, 3);
        Room_SetCurrent(&room);
        // The fixture's own room is the current one, while Room_CurrentIndex 1 is what the room
        // variable reads back.
        Room_CurrentIndex = 1;
        // self comes from the world, not from the room's list, so instance_count sees only the
        // instances a test adds to the room: two in the instance-id test, not three.
        self = world.Loose();
    }
    void TearDown() override {
        // Tests write the header's fields and the glyph page side through
        // their variables; the next test (in any order) reads the defaults.
        g_GameHeader = savedHeader;
        g_FontTexturePageSize = savedPageSize;
        // The current room pointer is cleared before Room_FreeAll, since the current room is the
        // fixture member rather than one of the stored rooms.
        Room_SetCurrent(nullptr);
        Room_CurrentIndex = -1;
        Room_FreeAll();
        // The room speed test turns the game speed on; a default value sends later room_speed
        // writes back to the room.
        Run_GameSpeed = SRunGameSpeed{};
        // The working directory is set only once per run, so it is freed here; otherwise the next
        // test would read the folder an earlier test set instead of an empty text.
        Variable_FreeWorkingDirectory();
        IO_Quit();
        ResetErrorRoad();
    }

    // Ids below Variable_BuiltIn_FirstGlobal belong to the instance group, so a name that resolves
    // there fails the test here before any value is read.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, Variable_BuiltIn_FirstGlobal) << name;
        return id;
    }
    // Reads through the instance path even for globals; the default ARRAY_INDEX_NONE stands for a
    // variable written without brackets.
    SValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        SValue out;
        EXPECT_TRUE(Variable_GetOnInstance(self, Id(name), index, &out)) << name;
        return out;
    }
    // On a kind mismatch the failure is recorded but the real field is still returned, so the test
    // goes on and reports every wrong value.
    double Real(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        SValue out = Get(name, index);
        EXPECT_EQ(out.Kind(), VALUE_REAL) << name;
        return out.real;
    }
    // Falls back to an empty text when the value is not a string or has no text, so a wrong kind
    // is reported by the check above rather than by a crash on a null pointer.
    std::string Text(const char* name) {
        SValue out = Get(name);
        EXPECT_EQ(out.Kind(), VALUE_STRING) << name;
        return (out.Kind() == VALUE_STRING && out.pString && out.pString->text) ? out.pString->text : "";
    }
    // Returns whether the variable took the write; refused writes, such as a room speed of zero,
    // return false.
    bool Set(const char* name, const SValue& value, int32_t index = ARRAY_INDEX_NONE) {
        return Variable_SetValue(self, Id(name), index, &value);
    }
    bool Set(const char* name, double value, int32_t index = ARRAY_INDEX_NONE) { return Set(name, SValue::Real(value), index); }

    // Copied when the fixture is built, before SetUp runs, and written back in TearDown; the page
    // size is handled the same way.
    const SGameHeader savedHeader = g_GameHeader;
    const int savedPageSize = g_FontTexturePageSize;
    CInstanceWorld world;
    CInstance* self = nullptr;
    // After the world: the room's instances go before the world's tables.
    CRoom room;
    // Pointers into the room's own tables, taken once; the tests use background slots up to 7 and
    // view slot 5 through them.
    SRoomBackground* const* backgrounds = room.m_pBackgrounds;
    SRoomView* const* views = room.m_pViews;
};

TEST_F(GlobalVariables, WithoutArgumentsTheArgumentVariablesReadNothing) {
    // Clearing the argument list and count makes every argument variable read as missing.
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    EXPECT_EQ(Real("argument_count"), 0.0);
    // The numbered form reads undefined with no error, while the bracketed form just below reports
    // one and requests a game abort.
    EXPECT_EQ(Get("argument0").Kind(), VALUE_UNDEFINED);
    EXPECT_STREQ(Code_Error_LastText(), "");
    EXPECT_EQ(Get("argument", 0).Kind(), VALUE_UNDEFINED);
    EXPECT_STREQ(Code_Error_LastText(), "illegal access of argument, argument is not provided to script");
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME) << "fatal";

    // argument_relative mirrors the global Action_Relative flag; it is cleared again so later
    // tests see false.
    Action_Relative = true;
    EXPECT_EQ(Real("argument_relative"), 1.0);
    Action_Relative = false;
}

TEST_F(GlobalVariables, ConstantsHaveTheirKinds) {
    const SValue nan = Get("NaN");
    EXPECT_EQ(nan.Kind(), VALUE_REAL);
    EXPECT_NE(nan.real, nan.real);
    // The exact bit pattern is checked, not only that the value is a NaN, so a NaN with other
    // payload bits would fail.
    EXPECT_EQ(std::bit_cast<uint64_t>(nan.real), 0x7FF8000000000000u);
    EXPECT_EQ(Real("infinity"), INFINITY);
    const SValue null = Get("pointer_null");
    EXPECT_EQ(null.Kind(), VALUE_PTR);
    EXPECT_EQ(null.ptr, nullptr);
    const SValue invalid = Get("pointer_invalid");
    EXPECT_EQ(invalid.Kind(), VALUE_PTR);
    // pointer_invalid is a pointer kind whose 64-bit view holds -1, unlike pointer_null.
    EXPECT_EQ(invalid.v64, -1);
    EXPECT_EQ(Get("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real("secure_mode"), 0.0);
    EXPECT_EQ(Text("game_guid"), "");
    EXPECT_EQ(Text("game_display_name"), "Made with Vornic: Kadrel");

    // debug_mode reads the opposite of the header's debug field: 1 gives 0 and 0 gives 1.
    g_GameHeader.debug = 1;
    EXPECT_EQ(Real("debug_mode"), 0.0);
    g_GameHeader.debug = 0;
    EXPECT_EQ(Real("debug_mode"), 1.0);
    // The unsigned id is read as a signed 32-bit number, so 0xFFFFFFFE comes back as -2.
    g_GameHeader.gameId = 0xFFFFFFFEu;
    EXPECT_EQ(Real("game_id"), -2.0);

    // This one is read as a 64-bit integer, not a real; 1024 is the side g_FontTexturePageSize
    // holds when the test starts.
    const SValue page = Get("font_texture_page_size");
    EXPECT_EQ(page.Kind(), VALUE_INT64);
    EXPECT_EQ(page.v64, 1024);
}

TEST_F(GlobalVariables, RoomWritesRequestAChangeAndUnknownRoomsAreFatal) {
    // Reads 1 from Room_CurrentIndex, not from where the fixture's room sits.
    EXPECT_EQ(Real("room"), 1.0);
    EXPECT_EQ(Real("room_first"), 0.0);
    EXPECT_EQ(Real("room_last"), 2.0);
    // A write only sets Run_PendingRoom, and 2.4 names room 2; the pending room is put back to
    // ROOM_NONE after each check so the next write is seen alone.
    EXPECT_TRUE(Set("room", 2.4));
    EXPECT_EQ(Run_PendingRoom, 2);
    Run_PendingRoom = ROOM_NONE;
    EXPECT_TRUE(Set("room", SValue::Int32(0))) << "an integer value is read as its number";
    EXPECT_EQ(Run_PendingRoom, 0);
    Run_PendingRoom = ROOM_NONE;
    // Room 7 is past room_last 2: the write still returns true, but it reports the error and
    // requests an abort.
    EXPECT_TRUE(Set("room", 7.0));
    EXPECT_STREQ(Code_Error_LastText(), "Unexisting room number: 7");
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
}

TEST_F(GlobalVariables, TransitionKindIsPutBackToZeroWithOneLogLine) {
    LogLines log;
    // Any kind is stored as 0 and the notice is logged once; transition_steps likewise reads 0
    // after a write of 12.
    EXPECT_TRUE(Set("transition_kind", 5.0));
    EXPECT_EQ(log.Count("BUG: Room transitions don't function well - setting to 0"), 1);
    EXPECT_EQ(Real("transition_kind"), 0.0);
    EXPECT_TRUE(Set("transition_steps", 12.0));
    EXPECT_EQ(Real("transition_steps"), 0.0);
}

TEST_F(GlobalVariables, RoomSpeedRefusesSpeedsBelowOne) {
    struct Case {
        double value;
        bool accepted;
        int32_t stored;
    };
    // 0.6 rounds to 1 but would be stored as 0: the frame loop divides by it.
    const Case cases[] = {{30.0, true, 30}, {45.7, true, 45}, {1.0, true, 1}, {0.6, false, 1}, {0.4, false, 1},
                          {0.0, false, 1},  {-5.0, false, 1}, {NAN, false, 1}};
    // The cases run in order on one room. After 1.0 is accepted, each refused speed leaves m_speed
    // at 1, which is why every refusal expects 1; 45.7 is stored as 45.
    for (const Case& c : cases) {
        // Reset per case so the error text reflects only this write; a refusal reports an error
        // but never requests an abort.
        Code_Error_Reset();
        EXPECT_EQ(Set("room_speed", c.value), c.accepted) << c.value;
        EXPECT_EQ(room.m_speed, c.stored) << c.value;
        EXPECT_STREQ(Code_Error_LastText(), c.accepted ? "" : "Trying to set the room speed to a value <= 0.") << c.value;
        EXPECT_NE(Run_PendingRoom, ROOM_ABORTGAME) << "not fatal";
    }
    // With a game speed the timer takes the value and the room keeps its own.
    Run_GameSpeed.enabled = true;
    EXPECT_TRUE(Set("room_speed", 60.0));
    // The room keeps 1, the last speed accepted in the loop, while the read gives the game speed's
    // 60.
    EXPECT_EQ(room.m_speed, 1);
    EXPECT_EQ(Real("room_speed"), 60.0);
}

TEST_F(GlobalVariables, ScoreLivesAndHealth) {
    // Records each event call so the cases can count the no-more-lives and no-more-health events;
    // the instance in the room gives those events an instance to run on.
    EventRecorder_Install();
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
    AddOwnEvent(object, EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
    room.AddInstance(object, 0.0f, 0.0f);

    // Score is an integer: 2.5 becomes 2 and 3.5 becomes 4, with ties going to the even number.
    EXPECT_TRUE(Set("score", 2.5));
    EXPECT_EQ(Run_Score, 2) << "ties to even";
    EXPECT_TRUE(Set("score", 3.5));
    EXPECT_EQ(Real("score"), 4.0);

    struct Case {
        const char* name;
        double from, to;
        int events;
    };
    // An event fires only when a positive value falls to zero or below. 3 to 0 fires, while 0 to 0
    // and 0 to -1 do not. Lives are whole, so 0.4 gives 0 and 1 to 0.4 fires; health is real, so
    // 0.5 to 0.25 stays positive and fires nothing.
    const Case cases[] = {{"lives", 3, 0, 1}, {"lives", 0, 0, 0}, {"lives", 0, -1, 0}, {"lives", 1, 0.4, 1},
                          {"health", 10, 0, 1}, {"health", 0, -5, 0}, {"health", 0.5, 0.25, 0}};
    for (const Case& c : cases) {
        if (std::string(c.name) == "lives") Run_Lives = static_cast<int32_t>(c.from);
        else Run_Health = c.from;
        // Cleared per case so the count holds only the events of this write.
        EventCalls().clear();
        EXPECT_TRUE(Set(c.name, c.to));
        EXPECT_EQ(static_cast<int>(EventCalls().size()), c.events) << c.name << " " << c.from << " -> " << c.to;
    }
    EXPECT_EQ(Real("health"), 0.25);
    EventRecorder_Remove();
}

TEST_F(GlobalVariables, InstanceIdWalksTheRoomListAndGivesNooneOutside) {
    const int32_t object = world.AddObject("o");
    CInstance* a = room.AddInstance(object, 0.0f, 0.0f);
    CInstance* b = room.AddInstance(object, 0.0f, 0.0f);
    EXPECT_EQ(Real("instance_count"), 2.0);
    // Indexes walk the room's instance list in the order the instances were added; index 2 is past
    // the end, and it, a negative index and no index all give -4.
    EXPECT_EQ(Real("instance_id", 0), a->id);
    EXPECT_EQ(Real("instance_id", 1), b->id);
    EXPECT_EQ(Real("instance_id", 2), -4.0);
    EXPECT_EQ(Real("instance_id", -1), -4.0);
    EXPECT_EQ(Real("instance_id"), -4.0) << "no index";
}

TEST_F(GlobalVariables, RoomFieldsAndFlags) {
    // Width and height round to nearest, so 640.4 gives 640 and 480.6 gives 481; room_persistent
    // 0.6 sets the flag and background_showcolour 0.4 clears it by the same rule.
    EXPECT_TRUE(Set("room_width", 640.4));
    EXPECT_TRUE(Set("room_height", 480.6));
    EXPECT_EQ(room.m_width, 640);
    EXPECT_EQ(room.m_height, 481);
    EXPECT_TRUE(Set("room_persistent", 0.6));
    EXPECT_TRUE(room.persistent);
    EXPECT_TRUE(Set("background_showcolour", 0.4));
    EXPECT_FALSE(room.m_showColour);
    EXPECT_TRUE(Set("view_enabled", 1.0));
    EXPECT_EQ(Real("view_enabled"), 1.0);

    // A colour above 0x7FFFFFFF survives the int32 field.
    EXPECT_TRUE(Set("background_color", 4294967295.0));
    EXPECT_EQ(Real("background_colour"), 4294967295.0);
    // Both spellings share one getter, so the colour check above holds for either name.
    EXPECT_EQ(Variable_BuiltIn_Entry(Id("background_color"))->getter,
              Variable_BuiltIn_Entry(Id("background_colour"))->getter);

    EXPECT_TRUE(Set("room_caption", SValue::String("Level 1")));
    EXPECT_EQ(Text("room_caption"), "Level 1");
    EXPECT_TRUE(Set("room_caption", 5.0));
    EXPECT_EQ(room.m_pCaption, nullptr) << "a value that is not a string leaves no caption";
    EXPECT_EQ(Text("room_caption"), "");
}

TEST_F(GlobalVariables, BackgroundsAndViewsTakeTheIndexAndZeroOutsideIt) {
    // A read with no index also reaches background 0, as the 12.5 read back without an index
    // shows.
    EXPECT_TRUE(Set("background_x", 12.5, 9));
    EXPECT_EQ(backgrounds[0]->x, 12.5f) << "index 9 means background 0";
    EXPECT_TRUE(Set("background_x", 3.0, 7));
    EXPECT_EQ(backgrounds[7]->x, 3.0f);
    EXPECT_EQ(Real("background_x", 9), 12.5);
    EXPECT_EQ(Real("background_x"), 12.5);
    EXPECT_TRUE(Set("background_visible", 1.0, 2));
    EXPECT_TRUE(backgrounds[2]->visible);
    // 4.5 is stored as 4 in the integer field.
    EXPECT_TRUE(Set("background_index", 4.5, 3));
    EXPECT_EQ(backgrounds[3]->index, 4);
    EXPECT_TRUE(Set("background_alpha", 0.25, 1));
    EXPECT_EQ(Real("background_alpha", 1), 0.25);
    // A resource index that names no background makes the size reads give 0 instead of failing.
    backgrounds[3]->index = 9999;
    EXPECT_EQ(Real("background_width", 3), 0.0) << "no such resource";

    // Index -1 reaches view 0, the slot written directly here.
    views[0]->xport = 33;
    EXPECT_EQ(Real("view_xport", -1), 33.0);
    struct Case {
        const char* name;
        bool marksBounds;
    };
    const Case cases[] = {{"view_xview", true},   {"view_hview", true},    {"view_angle", true},
                          {"view_wport", true},   {"view_hport", true},    {"view_hborder", false},
                          {"view_vspeed", false}, {"view_object", false},  {"view_camera", false},
                          {"view_visible", false}, {"view_surface_id", false}};
    // Each case writes 2 to view 5. Only the xview, hview, angle, wport and hport writes mark the
    // view bounds stale, and view_visible reads its flag back as 1.
    for (const Case& c : cases) {
        GR_ViewBoundsStale = false;
        EXPECT_TRUE(Set(c.name, 2.0, 5));
        EXPECT_EQ(GR_ViewBoundsStale, c.marksBounds) << c.name;
        EXPECT_EQ(Real(c.name, 5), c.name == std::string("view_visible") ? 1.0 : 2.0) << c.name;
    }
    // The view_camera write lands in cameraID.
    EXPECT_EQ(views[5]->cameraID, 2);
    Room_CurrentView = 3;
    EXPECT_EQ(Real("view_current"), 3.0);
}

TEST_F(GlobalVariables, InputState) {
    // Device 0's position is what mouse_x and mouse_y read.
    IO_SetDevicePosition(0, 100, 50);
    EXPECT_EQ(Real("mouse_x"), 100.0);
    EXPECT_EQ(Real("mouse_y"), 50.0);
    EXPECT_TRUE(Set("mouse_button", 2.0));
    EXPECT_EQ(Real("mouse_button"), 2.0);
    EXPECT_TRUE(Set("mouse_button", 5.0));
    EXPECT_EQ(Real("mouse_button"), 2.0) << "only buttons 1 to 3";
    EXPECT_TRUE(Set("keyboard_key", 300.0));
    EXPECT_EQ(Real("keyboard_key"), 0.0) << "keys above 255 are not kept";
    EXPECT_TRUE(Set("keyboard_lastkey", 65.0));
    EXPECT_EQ(Real("keyboard_lastkey"), 65.0);

    // Only strings change the last character. The stored value is the first UTF-8 character of the
    // text, so the three-character text below keeps its first, two-byte character.
    EXPECT_TRUE(Set("keyboard_lastchar", SValue::String("A")));
    EXPECT_EQ(Text("keyboard_lastchar"), "A");
    EXPECT_TRUE(Set("keyboard_lastchar", SValue::String("\xC3\xA9t\xC3\xA9")));
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "the first character, decoded whole";
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");
    EXPECT_TRUE(Set("keyboard_lastchar", 66.0));
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9") << "a number is ignored";

    // Unlike keyboard_lastchar, a number written to keyboard_string empties it.
    EXPECT_TRUE(Set("keyboard_string", SValue::String("hello")));
    EXPECT_EQ(Text("keyboard_string"), "hello");
    EXPECT_TRUE(Set("keyboard_string", 3.0));
    EXPECT_EQ(Text("keyboard_string"), "");
}

TEST_F(GlobalVariables, CaptionsShareTheAssignedString) {
    // Sets the default caption texts that the first read returns; they are released with
    // Run_FreeCaptionStrings at the end.
    Run_InitCaptionStrings();
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    SValue caption = SValue::String("Points: ");
    // The caption takes the assigned string itself, so Run_CaptionScore and a later read hold the
    // same pointer and share one count.
    EXPECT_TRUE(Set("caption_score", caption));
    EXPECT_EQ(Run_CaptionScore, caption.pString);
    const SValue read = Get("caption_score");
    EXPECT_EQ(read.pString, caption.pString);
    EXPECT_EQ(caption.pString->refCount, 3) << "the value, the caption and the read";
    EXPECT_TRUE(Set("caption_score", 4.0));
    EXPECT_EQ(Run_CaptionScore, caption.pString) << "a value that is not a string changes nothing";

    // Writing show_score records that it was set, as well as the value.
    EXPECT_TRUE(Set("show_score", 0.0));
    EXPECT_FALSE(Run_ShowScore);
    EXPECT_TRUE(Run_ShowScoreSet);
    EXPECT_TRUE(Set("show_health", 1.0));
    EXPECT_EQ(Real("show_health"), 1.0);
    // cursor_sprite goes straight to Room_CursorSprite.
    EXPECT_TRUE(Set("cursor_sprite", 4.0));
    EXPECT_EQ(Room_CursorSprite, 4);
    Run_FreeCaptionStrings();
}

TEST_F(GlobalVariables, LastErrorFollowsTheErrorRoadUntilAssigned) {
    // Empty after the ResetErrorRoad call in SetUp.
    EXPECT_EQ(Text("error_last"), "");
    Code_Error_Report("first problem", false);
    EXPECT_NE(Text("error_last").find("first problem"), std::string::npos);
    EXPECT_EQ(Real("error_occurred"), 1.0);

    // An assigned text replaces the reported one and is kept until a newer error is reported.
    EXPECT_TRUE(Set("error_last", SValue::String("handled")));
    EXPECT_EQ(Text("error_last"), "handled");
    EXPECT_EQ(Text("error_last"), "handled") << "stays while no newer error is kept";
    Code_Error_Report("second problem", false);
    EXPECT_NE(Text("error_last").find("second problem"), std::string::npos) << "a newer error replaces it";

    struct Case {
        SValue value;
        bool flag;
    };
    // error_occurred takes 0.5 and above as true and anything below as false: 0.49 clears and 0.5
    // sets. Integer 1 and boolean false follow their numbers.
    const std::vector<Case> cases = {{SValue::Real(0.49), false}, {SValue::Real(0.5), true}, {SValue::Real(0.0), false},
                                     {SValue::Int32(1), true},    {SValue::Bool(false), false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Set("error_occurred", c.value));
        EXPECT_EQ(g_ErrorOccurred, c.flag) << c.value.KindName();
    }
}

TEST_F(GlobalVariables, DirectoriesEndInASlash) {
    struct Case {
        const char** text;
        const char* value;
        const char* variable;
        const char* expected;
    };
    const Case cases[] = {
        {&Platform_TempDirectoryText, "tmp\\", "temp_directory", "tmp\\"},
        {&Platform_TempDirectoryText, "tmp", "temp_directory", "tmp/"},
        {&Platform_TempDirectoryText, "", "temp_directory", ""},
    };
    // Each case points the platform text at its own literal. A trailing backslash counts as a
    // separator, a missing separator gets a slash, and an empty text stays empty.
    for (const Case& c : cases) {
        *c.text = c.value;
        EXPECT_EQ(Text(c.variable), c.expected) << c.variable << " of \"" << c.value << "\"";
    }
    // The program's own folder: where this test program lies.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(Text("program_directory"), program.substr(0, program.rfind('/') + 1));
    // The save id is the second folder given, with a slash added.
    Runner_SetDirectories("bundle", "save");
    EXPECT_EQ(Text("game_save_id"), "save/");

    // A 700-character folder still gets its slash and comes back whole, 701 characters long.
    std::string longPath(700, 'd');
    Platform_TempDirectoryText = longPath.c_str();
    EXPECT_EQ(Text("temp_directory"), longPath + "/");
    // The variable is pointed back at an empty text before longPath goes out of scope, so no later
    // read follows a pointer into freed memory.
    Platform_TempDirectoryText = "";
}

TEST_F(GlobalVariables, WorkingDirectoryIsSetOnceAndLogged) {
    LogLines log;
    EXPECT_EQ(Text("working_directory"), "");
    // The folder part of the game path, with its slash, becomes the working directory, and the
    // call writes the log lines counted below.
    Variable_InitWorkingDirectory("games/game.ios");
    EXPECT_EQ(Text("working_directory"), "games/");
    EXPECT_EQ(log.Count(std::string(73, '#')), 2);
    EXPECT_EQ(log.Count("####!!!!$$$$$$ pwd - games/"), 1);
    Variable_InitWorkingDirectory("other/place/game.ios");
    EXPECT_EQ(Text("working_directory"), "games/") << "later calls do nothing";
}

TEST_F(GlobalVariables, WorkingDirectoryOfAPathWithoutFolderIsEmpty) {
    LogLines log;
    // A path whose only folder is the root gives an empty directory and logs nothing at all.
    Variable_InitWorkingDirectory("/game.ios");
    EXPECT_EQ(Text("working_directory"), "");
    EXPECT_EQ(log.All(), "") << "nothing is logged";
}

TEST_F(GlobalVariables, DateEventAndFrameValues) {
    // A fixed time stands in for the clock. The expected fields come from localtime_r, so the
    // check holds in any time zone; Date_FixedTime is put back to 0 afterwards.
    Date_FixedTime = 1700000000;
    tm expected = {};
    localtime_r(&Date_FixedTime, &expected);
    EXPECT_EQ(Real("current_year"), expected.tm_year + 1900);
    EXPECT_EQ(Real("current_month"), expected.tm_mon + 1);
    EXPECT_EQ(Real("current_day"), expected.tm_mday);
    EXPECT_EQ(Real("current_weekday"), expected.tm_wday);
    EXPECT_EQ(Real("current_hour"), expected.tm_hour);
    EXPECT_EQ(Real("current_minute"), expected.tm_min);
    EXPECT_EQ(Real("current_second"), expected.tm_sec);
    Date_FixedTime = 0;

    // The event variables read straight from Run_CurrentEvent.
    Run_CurrentEvent.type = EVENT_ALARM;
    Run_CurrentEvent.subtype = 4;
    Run_CurrentEvent.objectIndex = 9;
    Run_CurrentEvent.actionNumber = 2;
    EXPECT_EQ(Real("event_type"), EVENT_ALARM);
    EXPECT_EQ(Real("event_number"), 4.0);
    EXPECT_EQ(Real("event_object"), 9.0);
    EXPECT_EQ(Real("event_action"), 2.0);

    // 59.5 is exact in a float, so fps_real compares equal with no tolerance.
    Run_Fps = 58;
    Debug_FrameRate = 59.5f;
    GR_ApplicationSurface = 3;
    EXPECT_EQ(Real("fps"), 58.0);
    EXPECT_EQ(Real("fps_real"), 59.5);
    EXPECT_EQ(Real("application_surface"), 3.0);
    // current_time is not fixed, so only its sign and its whole-millisecond form are checked.
    const double now = Real("current_time");
    EXPECT_GE(now, 0.0);
    EXPECT_EQ(now, std::floor(now)) << "whole milliseconds";

    EXPECT_EQ(Real("os_type"), 3.0);
    EXPECT_EQ(Real("os_browser"), -1.0);
}

TEST_F(GlobalVariables, FpsRealIsTheMeasuredRateOfTheFrameJustEnded) {
    // The frame bracket measures the frame from its start to the overlay at
    // its end; a frame of at least 2 ms runs at most 500 frames a second.
    DebugBar_StartFrame();
    Timing_Sleep(2000);
    Debug_DrawOverlay();
    // Only bounds are checked, since the sleep may run longer than asked.
    const double measured = Real("fps_real");
    EXPECT_GT(measured, 0.0);
    EXPECT_LE(measured, 500.0);
}

TEST_F(GlobalVariables, FontTexturePageSizeRefusesSidesBelowOne) {
    // Accepted sides are stored in g_FontTexturePageSize. Refused ones return false and leave 512,
    // and TearDown puts back the saved side.
    EXPECT_TRUE(Set("font_texture_page_size", 512.0));
    EXPECT_EQ(g_FontTexturePageSize, 512);
    EXPECT_FALSE(Set("font_texture_page_size", 0.0));
    EXPECT_FALSE(Set("font_texture_page_size", -256.0));
    EXPECT_EQ(Get("font_texture_page_size").v64, 512);
}

}  // namespace
