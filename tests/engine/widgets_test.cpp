// UI widgets: size markup, rect layout, and the handlers of buttons, toggles and input fields.
#include "engine/engine_fixture.h"

#include "platform/ui/widgets.h"

namespace polyx::test {
namespace {

struct MarkupCase {
  const char* text;
  std::vector<SizedRun> runs;  // at base size 28
};

// Sizes behave like a stack: in the nested case 28 gives way to 40, then 20, and each closing tag
// returns to the size around it. A closing tag with nothing open still splits the run but leaves
// the base size, and a tag without a valid number stays in the text as typed.
TEST(SizeMarkup, SplitsTextIntoRunsOfOneSize) {
  const std::vector<MarkupCase> cases = {
      {"plain", {{"plain", 28}}},
      {"<size=40>Big</size> small", {{"Big", 40}, {" small", 28}}},
      {"<SIZE=40>Big</SIZE>", {{"Big", 40}}},
      {"x<Size=20>y</sIzE>z", {{"x", 28}, {"y", 20}, {"z", 28}}},
      {"<size=40>a<size=20>b</size>c</size>d", {{"a", 40}, {"b", 20}, {"c", 40}, {"d", 28}}},
      {"<size=50>unclosed", {{"unclosed", 50}}},
      {"extra</size>close", {{"extra", 28}, {"close", 28}}},
      {"<size=abc>x", {{"<size=abc>x", 28}}},
      {"<size=>x", {{"<size=>x", 28}}},
      {"a < b", {{"a < b", 28}}},
      {"", {}},
  };
  for (const MarkupCase& c : cases) {
    const std::vector<SizedRun> got = ParseSizeMarkup(c.text, 28.f);
    // This must stop the test on a mismatch, since the loop below uses the index of got to read
    // c.runs and could run past its end.
    ASSERT_EQ(got.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.runs[i].text) << c.text;
      EXPECT_EQ(got[i].size, c.runs[i].size) << c.text;
    }
  }
  EXPECT_EQ(StripMarkup("Level <SIZE=60>12</size> done"), "Level 12 done");
}

using Widgets = EngineTest;

// The Probe on GameManager records what the three handlers receive. Centre names no anchors or
// pivot, so its expected rect also pins the defaults to the middle of the parent.
const char* kUi = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "Probe", "label": "gm"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Centre", "components": [{"type": "RectTransform", "sizeDelta": [100, 50], "anchoredPosition": [10, 20]}]},
    {"name": "Stretch", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}],
     "children": [{"name": "Inner", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
                                                    "pivot": [1, 0], "sizeDelta": [60, 30]}]}]},
    {"name": "TopLeft", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                         "sizeDelta": [200, 80], "anchoredPosition": [5, -5]}]},
    {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button", "handler": "Ping"}]},
    {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Toggle", "handler": "OnToggle", "isOn": true}]},
    {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "InputField", "handler": "OnText"}]}
  ]}
]})";

// A rect is packed as x and y of its lower left corner, then width in z and height in w.
void ExpectRect(const glm::vec4& r, float x, float y, float w, float h, const char* what) {
  EXPECT_NEAR(r.x, x, 1e-3f) << what;
  EXPECT_NEAR(r.y, y, 1e-3f) << what;
  EXPECT_NEAR(r.z, w, 1e-3f) << what;
  EXPECT_NEAR(r.w, h, 1e-3f) << what;
}

TEST_F(Widgets, ScreenRectsFollowAnchorsPivotsAndTheScreen) {
  Start(kUi);
  const glm::ivec2 ref(540, 960);
  // The screen's middle is (270, 480); the offset (10, 20) and half the size (50, 25) put the
  // corner at (230, 475).
  ExpectRect(ScreenRectOf(Obj("Centre"), ref), 270 + 10 - 50, 480 + 20 - 25, 100, 50, "centre");
  // With anchors on opposite corners, sizeDelta is added to the parent's size: 540 - 40 = 500 and
  // 960 - 40 = 920, which leaves a margin of 20 on every side.
  ExpectRect(ScreenRectOf(Obj("Stretch"), ref), 20, 20, 500, 920, "stretch");
  // The parent's lower right corner is at (520, 20). The pivot (1, 0) puts Inner's own lower right
  // corner there, so it reaches 60 to the left and starts at x = 460.
  ExpectRect(ScreenRectOf(Obj("Inner"), ref), 520 - 60, 20, 60, 30, "inner, at its parent's lower right");
  // Y grows upwards, so the offset of -5 moves the rect down from the top edge: its top is at 955
  // and its bottom at 875.
  ExpectRect(ScreenRectOf(Obj("TopLeft"), ref), 5, 960 - 5 - 80, 200, 80, "top left");

  // Twice the pixels: everything doubles.
  ExpectRect(ScreenRectOf(Obj("TopLeft"), {1080, 1920}), 10, 1920 - 10 - 160, 400, 160, "top left, 2x");
  // A taller screen at the same width: the canvas grows in height, the top anchor follows.
  ExpectRect(ScreenRectOf(Obj("TopLeft"), {540, 1200}), 5, 1200 - 5 - 80, 200, 80, "top left, tall");
  ExpectRect(ScreenRectOf(Obj("Centre"), {540, 1200}), 270 + 10 - 50, 600 + 20 - 25, 100, 50, "centre, tall");
}

TEST_F(Widgets, ButtonClickCallsTheHandlerOnItsTargetWhenInteractable) {
  Start(kUi);
  auto* play = Comp<Button>("Play");
  EXPECT_TRUE(play->Click());
  EXPECT_EQ(P("GameManager")->pings, 1);

  // Each obstacle is undone before the next is set, so a refused click has one possible cause, and
  // pings staying at 1 shows that the handler was not reached.
  play->interactable = false;
  EXPECT_FALSE(play->Click());
  EXPECT_EQ(P("GameManager")->pings, 1);
  play->interactable = true;

  Obj("Play")->SetActive(false);
  EXPECT_FALSE(play->Click());
  Obj("Play")->SetActive(true);
  play->SetEnabled(false);
  EXPECT_FALSE(play->Click());
  EXPECT_EQ(P("GameManager")->pings, 1);
  play->SetEnabled(true);

  // The target gone: nothing is called, and the log says what was missing.
  Obj("GameManager")->SetActive(false);
  // The button itself is fully usable again here, so the false result comes from the target alone.
  EXPECT_FALSE(play->Click());
  EXPECT_TRUE(world.log().HasError("GameManager"));
}

TEST_F(Widgets, ToggleFlipsAndPassesTheNewValue) {
  Start(kUi);
  auto* t = Comp<Toggle>("Sound");
  // The scene starts this toggle on, so the first click passes false and the second true.
  EXPECT_TRUE(t->Click());
  EXPECT_FALSE(t->isOn);
  EXPECT_TRUE(t->Click());
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(P("GameManager")->toggles, (std::vector<bool>{false, true}));

  t->SetIsOn(true);  // unchanged: no call
  t->SetIsOn(false, false);  // set quietly
  EXPECT_FALSE(t->isOn);
  // Still the two entries from the clicks: neither SetIsOn call above reached the handler, though
  // the second did change the value.
  EXPECT_EQ(P("GameManager")->toggles.size(), 2u);

  t->interactable = false;
  EXPECT_FALSE(t->Click());
  EXPECT_FALSE(t->isOn);
}

TEST_F(Widgets, InputFieldEndEditPassesTheText) {
  Start(kUi);
  auto* f = Comp<InputField>("Name");
  f->SetText("Polly 7");
  f->EndEdit();
  EXPECT_EQ(P("GameManager")->text, "Polly 7");

  // Clearing the text directly keeps the earlier "Polly 7" from taking up the limit of 3.
  f->text.clear();
  f->digitsOnly = true;
  f->characterLimit = 3;
  // Letters are dropped without counting towards the limit: 1, 2 and 3 fill the field, and the 4
  // no longer fits.
  f->TypeText("a1b2c3d4");
  EXPECT_EQ(f->text, "123");
  f->Backspace();
  // The handler gets the text as it stands at this call, after the last digit was removed.
  f->EndEdit();
  EXPECT_EQ(P("GameManager")->text, "12");
}

}  // namespace
}  // namespace polyx::test
