#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "game/geometry.h"
#include "game/keys.h"

class TForm1;

// The window's elements, bottom of the stack first. The edit field and the
// list box come last and always lie above every picture and label.
enum class Element {
    A2, H1, HB1, splash1, A3, A1, Label1, Label2, Label3, Label5, Label4, Label6,
    Label7, Label8, Label9, Label10, Label11, Label12, Label13, Label14, cphand,
    rchand, h3, HB3, splash3, rc, cp, Label15, rc2, cp2, h2, HB2, splash2, Edit1,
    Memo1,
};
inline constexpr int kElementCount = 35;

constexpr int indexOf(Element element) { return static_cast<int>(element); }

enum class ElementKind { Picture, HitZone, Label, EditField, ListBox };

enum class Picture { None, A2, H1, Splash, A3, A1, cphand, rchand, h3, rc, cp, rc2, cp2, h2 };
inline constexpr int kPictureCount = 14;

struct PictureSpec {
    Picture picture;
    const char* fileName;
    int width;
    int height;
};

// The pictures the window shows, each with the pixel size it must have.
extern const std::array<PictureSpec, kPictureCount - 1> kPictures;

struct LabelStyle {
    int characterHeight;  // pixels, not counting the space above the characters
    int lineHeight;       // pixels from one line to the next, as the layout was designed
    Rgb colour;
    bool filled;          // fills its box with the window colour before drawing the text
};

using Handler = void (TForm1::*)();

// What an element is to the keyboard while it is shown and enabled: nothing,
// or it takes the focus as a command, a character card, a spot a hippie comes
// up at, or as the edit field or the list box, which then takes the keys.
enum class Focus { None, Command, Card, Spot, Field };

// What an element is to assistive technology. A decoration is not shown to
// it at all; a field describes itself, as the toolkit's own control.
enum class AccessRole { Decoration, Graphic, Button, Text, Field };

struct Access {
    AccessRole role;
    const char* name;         // nullptr: the element's text as it reads now
    const char* description;
    // Names a screen or a stage of the game: read out as a notice when it
    // comes into view.
    bool heading;
};

struct ElementSpec {
    Element element;
    const char* name;
    ElementKind kind;
    Rect rect;  // for labels: left and top; the box fits the text
    bool visibleAtStart;
    bool enabledAtStart;
    Handler click;
    Picture picture;
    bool seeThrough;
    const LabelStyle* style;
    const char* text;
    Focus focus;
    std::optional<Key> throwKey;  // the key that throws at this spot
    Access access;
    // The command Enter presses while this field has the focus.
    std::optional<Element> enterPresses = std::nullopt;
};

// One row per element, in stacking order.
extern const std::array<ElementSpec, kElementCount> kElements;

inline const ElementSpec& specOf(Element element) {
    return kElements[static_cast<std::size_t>(indexOf(element))];
}

// The edit field and the list box: controls of the toolkit's own, above every
// painted element, that take the keys while they have the focus.
constexpr bool isNativeControl(const ElementSpec& row) {
    return row.kind == ElementKind::EditField || row.kind == ElementKind::ListBox;
}
inline bool isNativeControl(Element element) { return isNativeControl(specOf(element)); }

// The edit field and the list box use the label face at this height, regular.
inline constexpr int kNativeControlCharacterHeight = 16;
inline constexpr Rgb kLabelFaceWhite{255, 255, 255};
