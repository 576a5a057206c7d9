// Points, directions and vectors through the built-in table and the float twins.
#include <cmath>
#include <limits>

#include "MathCall.h"

TEST_F(MathBuiltins, DirectionsAndDistances) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Directions are in degrees with y pointing down, so (0,5) is 270. A zero vector gives 0, and
    // (1,0) gives -0, which SameReal keeps apart from +0. A NaN y gives 90. angle_difference
    // answers in [-180, 180), so both (0,180) and (180,0) give -180. Results are computed in float
    // and then widened.
    const std::vector<Case> cases = {
        {"point_direction", {0, 0, 0, 5}, 270},
        {"point_direction", {0, 0, 0, -5}, 90},
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 1, -1}, 45},
        {"point_direction", {0, 0, 1, 0}, -0.0},
        {"point_direction", {3, 3, 3, nan}, 90},
        {"point_direction", {2, 2, 1, 3}, 360.0f - atan2f(1.0f, -1.0f) * 57.2957763671875f},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {1, 1, 1, 1}, 0},
        {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {180, 0}, -180},
        {"angle_difference", {720, 1}, -1},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {10, 90}, -0.0},
        {"lengthdir_x", {5, 60}, cosf(60.0f * 0.01745329424738884f) * 5.0f},
        {"lengthdir_x", {10, 0}, 10},
        {"lengthdir_y", {10, 270}, 10},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {2, 0, 0, 3}, 0},
        {"dot_product_normalized", {2, 0, 5, 0}, 1},
        {"dot_product_normalised", {0, 0, 1, 0}, nan},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -1}, -1},
        {"dot_product_3d_normalized", {1, 0, 0, 0, 0, 0}, nan},
    };
    for (const Case& c : cases) {
        std::vector<SValue> args;
        for (double d : c.args) args.push_back(R(d));
        const SValue r = CallOn(c.name, args);
        ASSERT_EQ(r.Kind(), VALUE_REAL) << c.name;
        // SameReal is used so that NaN matches NaN and the sign of zero counts.
        EXPECT_TRUE(SameReal(r.real, c.expected)) << c.name << " = " << r.real << ", expected " << c.expected;
    }
    // lengthdir_x(5, 60) is a float just below 2.5, not snapped.
    EXPECT_LT(Real("lengthdir_x", {R(5), R(60)}), 2.5);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathBuiltins, ComponentSnapDropsOnlyAnExcessAboveAWholeNumber) {
    // 2.00003 becomes 2; 1.99997 stays.
    EXPECT_EQ(lengthdir_x_native(2.00003f, 0), 2.0f);
    // Only an excess just above a whole number is dropped; a value just below one is kept
    // unchanged.
    EXPECT_EQ(lengthdir_x_native(1.99997f, 0), 1.99997f);
    EXPECT_EQ(lengthdir_y_native(-2.00003f, 270), -2.0f);
}

TEST_F(MathBuiltins, VectorTwinsAgreeWithTheBuiltins) {
    const float points[][4] = {{0, 0, 3, 4}, {10, 5, -2, 7.5f}, {1, 1, 1, -9}, {-3, 2, 8, 2}};
    for (const auto& p : points) {
        // The twins work in float, and their widened results must equal the built-ins exactly.
        EXPECT_EQ(double(point_direction_native(p[0], p[1], p[2], p[3])),
                  Real("point_direction", {R(p[0]), R(p[1]), R(p[2]), R(p[3])}));
        EXPECT_EQ(double(lengthdir_x_native(p[2], p[3] * 37)), Real("lengthdir_x", {R(p[2]), R(p[3] * 37)}));
        EXPECT_EQ(double(lengthdir_y_native(p[2], p[3] * 37)), Real("lengthdir_y", {R(p[2]), R(p[3] * 37)}));
    }
}

TEST_F(MathBuiltins, DistanceReadsItsArgumentsInItsOwnOrder) {
    // Only the first fatal error is shown: x2 is read before x1 for a distance,
    // x1 first for a direction.
    struct Case {
        const char* name;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"point_distance", "argument 3 incorrect type", "argument 1 incorrect type"},
        {"point_direction", "argument 1 incorrect type", "argument 3 incorrect type"},
    };
    for (const Case& c : cases) {
        // LogLines captures what is logged during the call, so the test can see which argument was
        // reported.
        LogLines log;
        Call(c.name, {S("a"), R(0), S("b"), R(0)});
        EXPECT_NE(log.All().find(c.shown), std::string::npos) << c.name;
        EXPECT_EQ(log.All().find(c.hidden), std::string::npos) << c.name;
        // The error is cleared so that the next case starts clean.
        TakeError();
    }
}
