// Room and game control built-ins record the pending room for the frame; the
// geometry tests follow their edge rules.
#include <string>

#include "BuiltinCall.h"
#include "GameCall.h"
#include "Room/Room_Main.h"
#include "Run/Run_Score.h"

namespace {

class GameRoomBuiltins : public GameBuiltins {
protected:
    void SetUp() override {
        GameBuiltins::SetUp();
        // Room_Init runs before the three Room_Add calls, and their results are what the order is
        // built from.
        Room_Init();
        for (int n = 0; n < 3; ++n) rooms[n] = Room_Add();
        // The order is 2, 0, 1: neighbours in the order, not by index.
        const uint32_t order[] = {uint32_t(rooms[2]), uint32_t(rooms[0]), uint32_t(rooms[1])};
        Room_SetOrder(order, 3);
        Room_CurrentIndex = rooms[0];
    }
    void TearDown() override {
        Room_CurrentIndex = -1;
        Room_FreeAll();
        GameBuiltins::TearDown();
    }
    int32_t rooms[3] = {};
};

}  // namespace

TEST_F(GameRoomBuiltins, RequestsRecordThePendingRoomAndResetTheTransition) {
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        int32_t current;
        int32_t pending;
        const char* error;  // fatal text, null when none
    };
    // With order 2, 0, 1: next from 0 is 1, and from 1 it runs past the end; previous from 0 is 2,
    // and from 2 it runs before the start; room 9 does not exist. Each failure requests an abort
    // with fatal text.
    const SCase cases[] = {
        {"room_goto", {R(1)}, 0, 1, nullptr},
        {"room_goto", {R(0)}, 0, 0, nullptr},  // the current room: it restarts
        {"room_goto", {R(9)}, 0, ROOM_ABORTGAME, "Unexisting room number: 9"},
        {"room_goto_next", {}, 0, 1, nullptr},
        {"room_goto_next", {}, 1, ROOM_ABORTGAME, "Moving to next room after the last room."},
        {"room_goto_previous", {}, 0, 2, nullptr},
        {"room_goto_previous", {}, 2, ROOM_ABORTGAME, "Moving to previous room before the first room."},
        {"room_restart", {}, 1, 1, nullptr},
        {"game_restart", {}, 1, ROOM_RESTARTGAME, nullptr},
    };
    for (const SCase& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // A nonzero kind is planted first, so the zero check below shows the call reset it.
        Run_TransitionKind = 5;
        Room_CurrentIndex = c.current;
        const SValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(Run_PendingRoom, c.pending) << c.name << " in " << c.current;
        if (c.error) {
            EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(LastErrorText(), "") << c.name;
        }
        if (std::string(c.name) != "game_restart") {
            EXPECT_EQ(Run_TransitionKind, 0) << c.name;
        }
        // Every one of these calls returns undefined, success or failure.
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
}

TEST_F(GameRoomBuiltins, AFailedRequestAbortsEvenWhileErrorsAreTrapped) {
    // Errors are trapped here, yet the missing room 40 must still set the abort request.
    g_VMErrorsSuppressed = true;
    Call("room_goto", {R(40)});
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
}

TEST_F(GameRoomBuiltins, PreviousAndNextFollowTheOrder) {
    const struct {
        const char* name;
        int32_t room;
        double expected;
    } cases[] = {
        {"room_previous", 0, 2}, {"room_previous", 2, -1}, {"room_previous", 7, -1}, {"room_previous", 1, 0},
        {"room_next", 0, 1},     {"room_next", 1, -1},     {"room_next", -3, -1},    {"room_next", 2, 0},
    };
    // room_previous of 0 is 2 and room_next of 2 is 0, following the order rather than the index;
    // the ends and the unknown 7 and -3 give -1.
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, {R(c.room)}), c.expected) << c.name << "(" << c.room << ")";
}

TEST_F(GameRoomBuiltins, GameEndKeepsTheLastExitCode) {
    // Each call with a code replaces Run_ExitCode, and a call without one keeps the last code, 4.
    Call("game_end", {R(3)});
    Call("game_end", {R(4)});
    EXPECT_EQ(Run_ExitCode, 4);
    EXPECT_EQ(Run_PendingRoom, ROOM_ENDGAME);
    Call("game_end", {});
    EXPECT_EQ(Run_ExitCode, 4);
}

TEST_F(GameBuiltins, TransitionsAndSleepDoNothing) {
    // The transition built-ins only report -1, and sleep returns undefined even for a zero or
    // negative time.
    EXPECT_EQ(Real("transition_define", {R(1), R(2)}), -1);
    EXPECT_EQ(Real("transition_exists", {R(1)}), -1);
    EXPECT_EQ(Call("sleep", {R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("sleep", {R(-5)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(GameBuiltins, GeometryTestsFollowTheirEdgeRules) {
    struct SCase {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // The triangle (0, 0), (10, 0), (0, 10) throughout.
    const SCase cases[] = {
        {"point_in_rectangle", {5, 5, 0, 0, 5, 5}, 1},
        {"point_in_rectangle", {5, 5, 5, 5, 0, 0}, 0},
        {"point_in_rectangle", {6, 5, 0, 0, 5, 5}, 0},
        {"point_in_triangle", {0, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {10, 0, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {0, 10, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point_in_circle", {3, 4.1, 0, 0, 5}, 0},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {10, 10, 0, 0, 0, 0, 10, 10}, 1},  // normalised
        {"rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},  // one shared edge
        {"rectangle_in_rectangle", {-5, -5, 20, 20, 0, 0, 10, 10}, 2},
        {"rectangle_in_rectangle", {11, 0, 20, 10, 0, 0, 10, 10}, 0},
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 2}, 1},
        {"rectangle_in_circle", {0, 0, 10, 10, 0, 0, 2}, 2},
        {"rectangle_in_circle", {5, 5, 10, 10, 0, 0, 2}, 0},
        {"rectangle_in_triangle", {5, 5, 8, 8, 0, 0, 10, 0, 0, 10}, 0},
        {"rectangle_in_triangle", {2, -3, 4, 0, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_triangle", {-5, -5, 20, 20, 0, 0, 10, 0, 0, 10}, 2},  // the triangle within
        {"rectangle_in_triangle", {20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},
    };
    // point_in_rectangle counts the edge (5, 5) but gives 0 when the corners come reversed, while
    // rectangle_in_rectangle normalises them; point_in_triangle takes the vertex (0, 0) and the
    // edge point (5, 0) but not (5, 5) on the long side nor the far vertices; point_in_circle
    // takes (3, 4), exactly 5 away.
    for (const SCase& c : cases) {
        // The rectangle tests give 0 when apart, 1 when the first lies wholly inside, and 2 when
        // the shapes overlap, one holds the other, or two rectangles share an edge; the rectangle
        // touching the triangle only at (5, 5) still gives 0.
        std::vector<SValue> values;
        for (double d : c.args) values.push_back(SValue::Real(d));
        const SValue result = CallBuiltinNamed(c.name, values);
        std::string args;
        // Arguments print as truncated integers, so 4.1 shows as 4 in a failure message.
        for (double d : c.args) args += std::to_string(int(d)) + " ";
        EXPECT_EQ(result.real, c.expected) << c.name << " " << args;
    }
}
