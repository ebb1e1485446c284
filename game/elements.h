#pragma once

#include <array>
#include <cstddef>

#include "game/geometry.h"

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
};

// One row per element, in stacking order.
extern const std::array<ElementSpec, kElementCount> kElements;

inline const ElementSpec& specOf(Element element) {
    return kElements[static_cast<std::size_t>(indexOf(element))];
}

// The edit field and the list box use the label face at this height, regular.
inline constexpr int kNativeControlCharacterHeight = 16;
inline constexpr int kNativeControlLineHeight = 23;
inline constexpr Rgb kLabelFaceWhite{255, 255, 255};
