// The demo card a run starts on without --card: the first of its places
// that holds a card. A folder merely named "card" beside the program (a
// build folder, say) is not one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_fixture.h"
#include "demo_card.h"

namespace {

TEST(DefaultCard, TheFirstPlaceThatHoldsACard) {
    Card tree("default-card");
    tree.add("linux/card/CMakeFiles/Makefile.cmake", {'x'});  // a build folder named card
    tree.add("linux/card/pointchip-card", {'x'});
    tree.folder("share/pointchip/card");                    // a card's place, but empty
    tree.folder("schip-only/SCHIP");
    tree.folder("card/CHIP8");
    tree.add("file-games/CHIP8", {'x'});                    // CHIP8 a file, not a folder
    std::vector<std::string> places = demoCardPlaces(tree.path("linux"));
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], tree.path("linux/card"));
    EXPECT_EQ(places[2], tree.path("linux/../card"));
    EXPECT_EQ(firstCard(places), tree.path("linux/../card"));
    struct Case {
        std::vector<std::string> places;
        std::string card;
    } cases[] = {
        {{tree.path("linux/card"), tree.path("schip-only"), tree.path("card")}, tree.path("schip-only")},
        {{tree.path("share/pointchip/card"), tree.path("card")}, tree.path("card")},
        {{tree.path("file-games"), tree.path("missing"), tree.path("linux/card")}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(firstCard(c.places), c.card) << c.places[0];
    EXPECT_TRUE(holdsCard(tree.path("card")));
    EXPECT_FALSE(holdsCard(tree.path("linux/card")));
}

}  // namespace
