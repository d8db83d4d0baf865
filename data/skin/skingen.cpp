// skingen: draws the main window's artwork (background, image buttons in four
// looks, panels, logo and application icon) into a skin folder at build time.
//
// Usage: skingen <skin folder> [<review mockup.png>]

#include "data/skin/skinicons.h"
#include "data/skin/skinpaint.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

using namespace skin;

namespace {

// All coordinates in the drawing code are in this window space and stay the same for both pixel
// ratios.
constexpr QSize windowSize(795, 562);

enum class Look { Normal, Hover, Pressed, Disabled };
// The loops in main that write the button files run over this list, so a look added to the enum
// also needs an entry here and a name in lookName.
constexpr Look allLooks[] = {Look::Normal, Look::Hover, Look::Pressed, Look::Disabled};

// The result becomes part of the file names, as in "play_hover.png", so changing a word here
// renames the pictures the window has to load.
const char *lookName(Look look)
{
    switch (look) {
    case Look::Normal: return "normal";
    case Look::Hover: return "hover";
    case Look::Pressed: return "pressed";
    case Look::Disabled: return "disabled";
    }
    return "";
}

// What sits behind the icon of a button.
enum class Chrome {
    Tool,     // flat on the header; glass plate on hover
    Pill,     // glossy rounded button
    Round,    // glossy round player button
    Caption,  // title-bar glyph; light plate on hover
    Close,    // title-bar glyph; red plate on hover
};

// The table below fills this by position, so the order of the fields matters. The name is the
// first part of the picture's file name.
struct ButtonSpec
{
    const char *name;
    QRect geometry;   // position in the window and size
    Chrome chrome;
    IconPainter icon;
    QRectF iconBox;   // in button coordinates
    bool inMockup;    // false for looks that share a place with another button
};

// The icon boxes are centred in their buttons: a tool button is 63 wide, and (63 - 36) / 2 gives
// 13.5. The help button is only 60 wide, hence its own box at 12. Player buttons measure 29 x 28,
// which gives 6.5 and 6 for an icon of 16. The tool icons sit high, at 3, to leave room for the
// caption below them.
const QRectF toolIcon(13.5, 3, 36, 36);
const QRectF helpIcon(12, 3, 36, 36);
const QRectF pillIcon(3.5, 5, 11, 11);
const QRectF playerIcon(6.5, 6, 16, 16);

// One entry yields four pictures, one for each look. Play and pause share one place, so only play
// is drawn in the mockup, though both get their files. The icon boxes must be defined above this
// table, since objects in one file are initialised in the order of their definition.
const std::vector<ButtonSpec> buttons = {
    {"min", {735, 6, 28, 20}, Chrome::Caption, glyphMinimise, {6, 1, 16, 16}, true},
    {"close", {764, 7, 20, 18}, Chrome::Close, glyphClose, {3, 1.5, 14, 14}, true},
    {"add", {20, 31, 63, 61}, Chrome::Tool, iconAdd, toolIcon, true},
    {"trim", {93, 31, 63, 61}, Chrome::Tool, iconTrim, toolIcon, true},
    {"crop", {155, 31, 63, 61}, Chrome::Tool, iconCrop, toolIcon, true},
    {"effect", {211, 31, 63, 61}, Chrome::Tool, iconEffect, toolIcon, true},
    {"about", {340, 31, 63, 61}, Chrome::Tool, iconAbout, toolIcon, true},
    {"help", {401, 31, 60, 61}, Chrome::Tool, iconHelp, helpIcon, true},
    {"moveup", {78, 415, 84, 21}, Chrome::Pill, glyphArrowUp, pillIcon, true},
    {"movedown", {170, 415, 84, 21}, Chrome::Pill, glyphArrowDown, pillIcon, true},
    {"remove", {262, 415, 84, 21}, Chrome::Pill, glyphRemove, pillIcon.adjusted(1, 1, -1, -1), true},
    {"clear", {354, 415, 84, 21}, Chrome::Pill, glyphClear, pillIcon, true},
    {"setting", {586, 460, 25, 25}, Chrome::Pill, glyphGear, {3.5, 3.5, 18, 18}, true},
    {"browse", {329, 497, 48, 23}, Chrome::Pill, glyphNone, {}, true},
    {"open", {383, 497, 39, 23}, Chrome::Pill, glyphNone, {}, true},
    {"log", {589, 534, 22, 22}, Chrome::Pill, glyphLog, {4, 3.5, 14, 14}, true},
    {"play", {559, 383, 29, 28}, Chrome::Round, glyphPlay, playerIcon, true},
    {"pause", {559, 383, 29, 28}, Chrome::Round, glyphPause, playerIcon, false},
    {"stop", {599, 383, 29, 28}, Chrome::Round, glyphStop, playerIcon, true},
    {"snapshot", {676, 383, 29, 28}, Chrome::Round, glyphCamera, playerIcon, true},
    {"shotdir", {717, 383, 29, 28}, Chrome::Round, glyphFolder, playerIcon, true},
};

// Places of the window; the window code puts its widgets at the same spots.
const QRect listArea(14, 97, 482, 340);      // union of the list view and its picture panel
// Shares its right and bottom edges, 496 and 437, with the list area but starts one unit further
// right and two further down, which leaves the top and left border of the well visible.
const QRect listPanelRect(15, 99, 481, 338);
// The lowest 22 units of the list area: 415 + 22 is 437, as is 97 + 340. The buttons from "moveup"
// to "clear" start at the same height.
const QRect listButtonStrip(14, 415, 482, 22);
const QRect playPanelRect(516, 125, 263, 196);
const QRect startRect(612, 456, 172, 98);
// Ends at 11 + 578 = 589, exactly where the log button begins, so a change of either one has to
// consider the other.
const QRect progressRect(11, 534, 578, 22);
const QRectF previewCard(503.5, 95.5, 285, 344);
const QRectF dock(7.5, 445.5, 781, 112);

// ---------------------------------------------------------------- buttons

void drawChrome(QPainter &p, Chrome chrome, QSizeF size, Look look)
{
    // Moved in by half a unit: a pen one unit wide is centred on its path, so on whole coordinates
    // the line would be smeared over two pixel rows.
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    switch (chrome) {
    case Chrome::Tool:
        if (look == Look::Hover) {
            // Centred on the icon, whose box starts at 3 and is 36 high, so its middle lies at 21.
            // In a button 63 wide the radius of 30 reaches from 1.5 to 61.5, so the glow has faded
            // out before the left and right edges.
            QRadialGradient glow(QPointF(size.width() / 2, 21), 30);
            glow.setColorAt(0, withAlpha(colour::accentLight, 90));
            glow.setColorAt(1, withAlpha(colour::accentLight, 0));
            p.setPen(QPen(QColor(255, 255, 255, 80), 1));
            p.setBrush(vertical(r, QColor(255, 255, 255, 50), QColor(255, 255, 255, 8)));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
            p.fillRect(r, glow);
        } else if (look == Look::Pressed) {
            p.setPen(QPen(withAlpha(colour::outline, 170), 1));
            p.setBrush(vertical(r, QColor(0, 0, 0, 80), QColor(0, 0, 0, 35)));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
            // A light line along the lower edge, against the darker top of the plate, makes the
            // button look pushed in.
            p.setPen(QPen(QColor(255, 255, 255, 40), 1));
            p.drawLine(QPointF(7, size.height() - 1.5), QPointF(size.width() - 7, size.height() - 1.5));
        }
        break;
    case Chrome::Pill: {
        // Tells wide pills from nearly square ones: "moveup" with 84 x 21 gets 5, while "setting"
        // with 25 x 25 fails the height test and "log" with 22 x 22 the width test, so both get
        // 4.5.
        const qreal radius = size.height() < 24 && size.width() > 30 ? 5 : 4.5;
        const QPainterPath shape = roundedRect(r, radius);
        if (look == Look::Hover)
            glossy(p, shape, colour::pillHoverTop, colour::pillHoverBottom, colour::glassRim, colour::pillSheen);
        else if (look == Look::Pressed)
            glossy(p, shape, QColor(0x0c, 0x4a, 0x50), QColor(0x1f, 0x7c, 0x83), colour::glassRim, 0.35);
        else
            glossy(p, shape, colour::pillTop, colour::pillBottom, colour::glassRim, colour::pillSheen);
        break;
    }
    case Chrome::Round: {
        const QPointF c(size.width() / 2, size.height() / 2);
        QPainterPath shape;
        shape.addEllipse(c, 12.5, 12.5);
        if (look == Look::Hover) {
            // The halo is drawn before the button, which covers its middle and leaves a ring 1.5
            // wide. With a radius of 14 around (14.5, 14) it just fits the 29 x 28 picture; a
            // larger one would be cut off.
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colour::accentLight, 90));
            p.drawEllipse(c, 14, 14);
            glossy(p, shape, QColor(0x5c, 0xc9, 0xcc), QColor(0x17, 0x7a, 0x82), colour::glassRim);
        } else if (look == Look::Pressed) {
            glossy(p, shape, QColor(0x0c, 0x4a, 0x50), QColor(0x1f, 0x7c, 0x83), colour::glassRim, 0.35);
        } else {
            glossy(p, shape, colour::glassTop, colour::glassBottom, colour::glassRim);
        }
        break;
    }
    case Chrome::Caption:
    case Chrome::Close: {
        // Caption and close buttons share shape and states and differ only in colour. Without
        // hover or press neither branch below draws a plate.
        const QPainterPath shape = roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5);
        const bool close = chrome == Chrome::Close;
        if (look == Look::Hover) {
            if (close)
                glossy(p, shape, QColor(0xff, 0x86, 0x74), colour::redDark, QColor(0x5a, 0x0c, 0x06));
            else
                glossy(p, shape, QColor(0x5c, 0xc9, 0xcc), QColor(0x17, 0x7a, 0x82), colour::glassRim, 0.8);
        } else if (look == Look::Pressed) {
            if (close)
                glossy(p, shape, QColor(0x8a, 0x1a, 0x10), QColor(0xc8, 0x3a, 0x2a), QColor(0x4a, 0x08, 0x04), 0.3);
            else
                glossy(p, shape, QColor(0x0c, 0x4a, 0x50), QColor(0x1f, 0x7c, 0x83), colour::glassRim, 0.3);
        }
        break;
    }
    }
}

// Draws icon and plate separately and joins them at the end, so that the change of brightness for
// hover and press touches the icon alone; the plate has its own colours for these looks.
QImage renderLook(const ButtonSpec &b, Look look)
{
    // Goes one level deep: the normal look is rendered in full, then greyed as a whole, plate
    // included.
    if (look == Look::Disabled)
        return desaturated(renderLook(b, Look::Normal), 0.45);

    const QSize size = b.geometry.size();
    QImage icon = newImage(size);
    {
        // The surrounding braces end this painter before the icon is shaded and assigned anew
        // below; an image must not be replaced while a painter is still active on it.
        QPainter ip(&icon);
        ip.setRenderHint(QPainter::Antialiasing);
        b.icon(ip, b.iconBox);
    }
    if (look == Look::Hover)
        icon = shaded(icon, 0.12);
    else if (look == Look::Pressed)
        icon = shaded(icon, -0.12);

    QImage img = newImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawChrome(p, b.chrome, size, look);
    // Only the icon drops by one unit when pressed. The plate stays in place, so the outline of
    // the button doesn't jump.
    p.drawImage(QPointF(0, look == Look::Pressed ? 1 : 0), icon);
    return img;
}

// ---------------------------------------------------------------- background

void paintHeader(QPainter &p)
{
    const QRectF title(0, 0, windowSize.width(), 28);
    p.fillRect(title, vertical(title, colour::titleTop, colour::titleBottom));
    QLinearGradient sheen(title.topLeft(), QPointF(0, 14));
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1, QColor(255, 255, 255, 10));
    p.fillRect(QRectF(0, 0, title.width(), 14), sheen);
    p.fillRect(QRectF(0, 27, title.width(), 1), QColor(0, 0, 0, 90));

    const QRectF tools(0, 28, windowSize.width(), 66);
    p.fillRect(tools, vertical(tools, colour::toolTop, colour::toolBottom));
    p.fillRect(QRectF(0, 28, tools.width(), 1), QColor(255, 255, 255, 40));
    // The light is centred above the tool row, but only the tool row is filled with it, so the
    // title bar keeps its own colours.
    QRadialGradient lamp(QPointF(240, 10), 420);
    lamp.setColorAt(0, QColor(0x9e, 0xf5, 0xec, 45));
    lamp.setColorAt(1, QColor(0x9e, 0xf5, 0xec, 0));
    p.fillRect(tools, lamp);
    p.fillRect(QRectF(0, 93, tools.width(), 1), QColor(0, 0, 0, 110));
    p.fillRect(QRectF(0, 94, tools.width(), 1), QColor(255, 255, 255, 22));

    // The first two grooves stand midway between buttons: "add" ends at 83 and "trim" starts at
    // 93, giving 88; "effect" ends at 274 and "about" starts at 340, giving 307. The third closes
    // the row after "help", which ends at 461. Moving a tool button means moving its groove too.
    for (const int x : {88, 307, 470})
        groove(p, x, 36, 88);
}

// Works from the right edge to the left: both lines of text are measured and end at the same x,
// and the emblem is placed before the wider one. Another font width therefore shifts the emblem
// instead of breaking the alignment.
void paintWordmark(QPainter &p)
{
    // Brand in the free right end of the tool row, right-aligned above the preview.
    const QFont name = font(27, true);
    const QFont tag = [] {
        QFont f = font(9, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
        return f;
    }();
    const QString nameText = QStringLiteral("Qeromux");
    const QString tagText = QStringLiteral("VIDEO CONVERTER");
    const qreal right = 778;
    const qreal nameWidth = QFontMetricsF(name).horizontalAdvance(nameText);
    // Letter spacing is added after the last letter too. Taking one step of 2.2 off makes the
    // visible end of the tag line meet the right edge rather than stop short of it.
    const qreal tagWidth = QFontMetricsF(tag).horizontalAdvance(tagText) - 2.2;
    const qreal textLeft = right - std::max(nameWidth, tagWidth);

    // The emblem is 44 wide and starts 50 before the text, which leaves a gap of 6. From 39 to 83
    // it is centred on the tool row, whose middle is 61.
    emblem(p, QRectF(textLeft - 50, 39, 44, 44));

    QPainterPath namePath;
    // The 65 is the baseline of the text, not its top. The name is turned into a path so that it
    // can be filled with a gradient, after the same path has been filled slightly lower as its
    // shadow.
    namePath.addText(right - nameWidth, 65, name, nameText);
    p.setPen(Qt::NoPen);
    p.fillPath(namePath.translated(0, 1.5), QColor(0, 20, 24, 110));
    p.fillPath(namePath, vertical(namePath.boundingRect(), QColor(0xff, 0xff, 0xff, 235), QColor(0xc2, 0xe9, 0xe6, 235)));
    p.setFont(tag);
    p.setPen(withAlpha(colour::accentLight, 200));
    p.drawText(QPointF(right - tagWidth, 81), tagText);
}

// The strip for the list buttons is painted over the lower end of the well, so the well has to
// come first. The dark line and the light one beneath it set the strip off from the list.
void paintListWell(QPainter &p)
{
    inset(p, listArea, 2, colour::listBase);
    const QRectF strip = listButtonStrip;
    p.fillRect(strip, vertical(strip, QColor(0x15, 0x5a, 0x61), QColor(0x0c, 0x42, 0x48)));
    p.fillRect(QRectF(strip.left(), strip.top(), strip.width(), 1), QColor(0x06, 0x2e, 0x33));
    p.fillRect(QRectF(strip.left(), strip.top() + 1, strip.width(), 1), QColor(255, 255, 255, 35));
}

// Paints from back to front: card, marker, bezel, screen, button deck. The screen area is later
// cut out by renderPlayPanel, so changes to it show up in the player panel picture as well.
void paintPreviewCard(QPainter &p)
{
    raisedPanel(p, previewCard, 6, QColor(0x11, 0x57, 0x5e), QColor(0x0b, 0x41, 0x47));
    // Section marker next to the title the window prints at (525, 106).
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(515, 106, 4, 13), colour::accentLight, colour::accent));
    p.drawRoundedRect(QRectF(515, 106, 4, 13), 1.5, 1.5);

    // Monitor bezel around the player panel.
    const QRectF bezel = QRectF(playPanelRect).adjusted(-5, -5, 5, 5);
    p.setBrush(vertical(bezel, QColor(0x2e, 0x45, 0x49), QColor(0x0a, 0x15, 0x17)));
    p.setPen(QPen(colour::outline, 1));
    p.drawRoundedRect(bezel.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.drawLine(QPointF(bezel.left() + 4, bezel.top() + 1.5), QPointF(bezel.right() - 4, bezel.top() + 1.5));
    // Black reaches one unit beyond the panel on each side. The screen gradient below then covers
    // the inside, and a thin black frame remains.
    p.fillRect(QRectF(playPanelRect).adjusted(-1, -1, 1, 1), QColor(0, 0, 0));
    p.fillRect(playPanelRect, vertical(playPanelRect, colour::screenTop, colour::screenBottom));

    // Recessed deck behind the player buttons; a groove splits play/stop from the snapshot pair.
    inset(p, QRectF(551, 380, 204, 34), 17, vertical(QRectF(551, 380, 204, 34), QColor(0x07, 0x31, 0x36), QColor(0x0a, 0x3d, 0x43)));
    // Stands in the gap between "stop", which ends at 628, and "snapshot", which starts at 676.
    groove(p, 651.5, 384, 410);
}

// The first rule lies midway between the settings rows: the "setting" button ends at 485 and
// "browse" starts at 497, giving 491. The second one runs above the progress strip, which starts
// at 534.
void paintDock(QPainter &p)
{
    raisedPanel(p, dock, 8, colour::dockTop, colour::dockBottom);
    // Faint rules between the two settings rows and above the progress strip.
    const auto rule = [&](qreal y) {
        // The rule fades in over its first tenth and out over its last. It ends at 604, short of
        // the start button's area at 612.
        QLinearGradient g(QPointF(12, 0), QPointF(604, 0));
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(0.1, QColor(0, 0, 0, 70));
        g.setColorAt(0.9, QColor(0, 0, 0, 70));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(12, y, 592, 1), g);
        // Setting a colour at a position that already has one replaces it, so the same gradient
        // serves for the light line, while the transparent ends stay as they are.
        g.setColorAt(0.1, QColor(255, 255, 255, 22));
        g.setColorAt(0.9, QColor(255, 255, 255, 22));
        p.fillRect(QRectF(12, y + 1, 592, 1), g);
    };
    rule(491);
    rule(527);
    inset(p, progressRect, 2, QColor(0x04, 0x20, 0x24));
}

// Paints the whole window from back to front: body first, then header, wordmark, list, preview and
// dock on top. The other pictures of the window's surface are cut from the result, so it has to be
// finished before they are made.
QImage renderBackground()
{
    QImage img = newImage(windowSize.width(), windowSize.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0, 0, windowSize.width(), windowSize.height());
    // Same outline as the window's rounded mask (15 x 15 corner ellipses).
    const QPainterPath window = roundedRect(outer, 7.5);
    p.setClipPath(window);
    p.fillRect(outer, vertical(outer, colour::bodyTop, colour::bodyBottom));
    paintHeader(p);
    paintWordmark(p);
    paintListWell(p);
    paintPreviewCard(p);
    paintDock(p);
    // The two border lines are drawn last and without the clip, so that no panel covers them. The
    // light line lies one unit inside the dark outline and goes first.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 6.5, 6.5);
    p.setPen(QPen(colour::outline, 1));
    p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    return img;
}

// ---------------------------------------------------------------- panels

QImage renderPlayPanel(const QImage &background)
{
    QImage img = part(background, playPanelRect);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing coordinates don't count pixels: with two pixels to the unit, a picture of 526 x 392
    // still measures 263 x 196 here, and the numbers below hold for both sizes.
    const QRectF r(QPointF(0, 0), img.deviceIndependentSize());
    QRadialGradient glow(r.center(), 120);
    glow.setColorAt(0, QColor(0x1d, 0x5a, 0x60, 120));
    glow.setColorAt(1, QColor(0x1d, 0x5a, 0x60, 0));
    p.fillRect(r, glow);
    // Drawn before the reflection, so that the emblem appears to lie behind the glass.
    screenEmblem(p, QRectF(r.center().x() - 30, r.center().y() - 30, 60, 60), QColor(0x6f, 0xc9, 0xc4, 60));
    // Reflection of the glass: a faint diagonal sheen across the upper left.
    QPainterPath sheen;
    // The reflection covers 62 % of the width at the top and 30 % at the bottom, about 163 and 79
    // of 263 units, which gives its slanted right edge. The gradient below has faded out well
    // before the lower right corner.
    sheen.moveTo(0, 0);
    sheen.lineTo(r.width() * 0.62, 0);
    sheen.lineTo(r.width() * 0.30, r.height());
    sheen.lineTo(0, r.height());
    sheen.closeSubpath();
    QLinearGradient sg(QPointF(0, 0), QPointF(r.width() * 0.5, r.height() * 0.6));
    sg.setColorAt(0, QColor(255, 255, 255, 22));
    sg.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(sheen, sg);
    return img;
}

// Paints the picture shown in the list's place, with a drop zone on top of the cut-out background.
// The zone ends at about 300 in panel coordinates, above the button strip, which starts at 415 -
// 99 = 316.
QImage renderListPanel(const QImage &background)
{
    QImage img = part(background, listPanelRect);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF zone(16.5, 14.5, 446, 286);
    p.setPen(QPen(colour::listFaint, 1.5, Qt::DashLine, Qt::RoundCap));
    p.setBrush(QColor(0xe6, 0xf2, 0xf2));
    p.drawRoundedRect(zone, 10, 10);
    // Emblem and text as one group centred in the zone.
    const qreal top = zone.center().y() - 50;
    // The group is 100 high: 68 for the emblem, a gap of 8 and 24 for the text. That is why its
    // top lies 50 above the middle; another emblem or text height needs a new offset.
    dropEmblem(p, QRectF(zone.center().x() - 34, top, 68, 68), colour::listFaint);
    p.setPen(QColor(0x5f, 0x8e, 0x91));
    p.setFont(font(15, true));
    p.drawText(QRectF(zone.left(), top + 76, zone.width(), 24), Qt::AlignCenter, QStringLiteral("Drag and drop video files here"));
    return img;
}

// ---------------------------------------------------------------- start button

struct StartFace
{
    QColor top, bottom, rim, ink;
    QString word;
    void (*symbol)(QPainter &p, const QPointF &centre, const QColor &ink);
};

void symbolConvert(QPainter &p, const QPointF &c, const QColor &ink)
{
    QPainterPath tri;
    tri.addPolygon(QPolygonF({c + QPointF(-7, -12), c + QPointF(13, 0), c + QPointF(-7, 12)}));
    tri.closeSubpath();
    QPainterPathStroker s;
    s.setWidth(5);
    s.setJoinStyle(Qt::RoundJoin);
    // createStroke yields only the band along the outline, so the triangle itself is united with
    // it to fill the middle. The round joins soften the corners, and the shape grows by 2.5 on
    // every side.
    tri = s.createStroke(tri).united(tri);
    p.setPen(Qt::NoPen);
    p.fillPath(tri, vertical(tri.boundingRect(), ink.lighter(125), ink));
}

void symbolBusy(QPainter &p, const QPointF &c, const QColor &ink)
{
    // Hourglass: two glass bulbs between caps, sand gathering below.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 16, 22, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(c.x() - 11, c.y() + 12, 22, 4), 1.5, 1.5);
    QPainterPath glass;
    // The outline runs clockwise from the upper left corner. Each bulb is 16 wide at its cap and
    // narrows to 4 at the neck, which lies at c; the lower half mirrors the upper one.
    glass.moveTo(c + QPointF(-8, -12));
    glass.lineTo(c + QPointF(8, -12));
    glass.cubicTo(c + QPointF(8, -4), c + QPointF(2, -3), c + QPointF(2, 0));
    glass.cubicTo(c + QPointF(2, 3), c + QPointF(8, 4), c + QPointF(8, 12));
    glass.lineTo(c + QPointF(-8, 12));
    glass.cubicTo(c + QPointF(-8, 4), c + QPointF(-2, 3), c + QPointF(-2, 0));
    glass.cubicTo(c + QPointF(-2, -3), c + QPointF(-8, -4), c + QPointF(-8, -12));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glass);
    // The sand is filled without a pen, since the outline's 2.4 stroke would make it swell beyond
    // the glass.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath sand;
    sand.moveTo(c + QPointF(-5.5, -8));
    sand.lineTo(c + QPointF(5.5, -8));
    sand.quadTo(c + QPointF(2, -3), c + QPointF(0, -1.5));
    sand.quadTo(c + QPointF(-2, -3), c + QPointF(-5.5, -8));
    p.drawPath(sand);
    QPainterPath heap;
    heap.moveTo(c + QPointF(-6.5, 11));
    heap.quadTo(c + QPointF(0, 3), c + QPointF(6.5, 11));
    heap.closeSubpath();
    p.drawPath(heap);
    // The falling stream ends at 9 below the centre. The heap's curve peaks at 7, halfway between
    // its ends at 11 and its control point at 3, so stream and heap join without a gap.
    p.drawRect(QRectF(c.x() - 0.6, c.y() - 1, 1.2, 10));
}

const StartFace readyFace{QColor(0x5c, 0xe6, 0xb4), QColor(0x07, 0x77, 0x5f), QColor(0x03, 0x3a, 0x30),
                          QColor(0x12, 0x9a, 0x78), QStringLiteral("START"), symbolConvert};
const StartFace busyFace{QColor(0xff, 0xd0, 0x6a), QColor(0xd6, 0x6c, 0x10), QColor(0x5a, 0x2c, 0x04),
                         QColor(0xd2, 0x6e, 0x12), QStringLiteral("CONVERTING"), symbolBusy};

// The socket the button sits in; part of every look so only the face changes.
QImage startBase(const QImage &background)
{
    QImage img = part(background, startRect);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    inset(p, QRectF(2, 2, 168, 94), 15, QColor(0x03, 0x1c, 0x20));
    return img;
}

// Draws the face on a picture of its own, without the socket, so that composeStart can brighten,
// darken, grey or move it alone. The body lies 3.5 inside the socket at the top and 4.5 at the
// bottom, which leaves room for the shift of one unit when pressed.
QImage startFaceImage(const StartFace &face)
{
    QImage img = newImage(startRect.size());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(5.5, 5.5, 161, 86);
    glossy(p, roundedRect(body, 13), face.top, face.bottom, face.rim, 1.1);

    // Round white medallion carrying the symbol.
    const QPointF c(43, 48.5);
    QPainterPath disc;
    disc.addEllipse(c, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow is one unit larger than the disc and two units lower. The disc drawn next covers
    // most of it and leaves a soft edge below.
    p.drawEllipse(c + QPointF(0, 2), 27, 27);
    glossy(p, disc, QColor(0xff, 0xff, 0xff), QColor(0xd6, 0xec, 0xe8), face.rim, 0.6);
    // The triangle is moved right by 2 because its weight lies at its left edge and it would look
    // off centre in the disc; the hourglass is symmetrical and stays.
    face.symbol(p, c + QPointF(face.symbol == symbolConvert ? 2 : 0, 0), face.ink);

    // The word fills the room right of the medallion; long words get a condensed face.
    QFont f = font(23, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The medallion ends at 43 + 26 = 69 and the face at 166.5, so 84 leaves some margin on both
    // sides of the word. The smaller font is not measured again, so a new word has to fit at that
    // size.
    if (QFontMetricsF(f).horizontalAdvance(face.word) > 84) {
        f = font(15, true);
        f.setStretch(QFont::Condensed);
    }
    const QPainterPath word = textPath(face.word, f, QPointF(119, 49));
    // The shadow goes first and slightly lower, then the word over it.
    p.fillPath(word.translated(0, 1.6), withAlpha(face.rim, 150));
    p.fillPath(word, vertical(word.boundingRect(), QColor(0xff, 0xff, 0xff), QColor(0xe6, 0xf7, 0xf2)));
    return img;
}

// Puts a face on the socket for one look. Only the face is changed, so the socket looks the same
// in every picture and the button seems to move within it.
QImage composeStart(const QImage &base, const QImage &face, Look look)
{
    QImage layer = face;
    QPointF offset(0, 0);
    switch (look) {
    case Look::Normal: break;
    case Look::Hover: layer = shaded(face, 0.12); break;
    case Look::Pressed: layer = shaded(face, -0.12); offset = QPointF(0, 1); break;
    case Look::Disabled: layer = desaturated(face, 0.5); break;
    }
    // Works on an image of its own, so the same base can serve for the next look.
    QImage img = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.drawImage(offset, layer);
    return img;
}

// ---------------------------------------------------------------- logo

QImage renderLogo()
{
    QImage img = newImage(411, 91);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF banner(0.5, 0.5, 410, 90);
    raisedPanel(p, banner, 12, QColor(0x1b, 0x7a, 0x81), QColor(0x08, 0x3a, 0x40));
    QPainterPath sheen;
    sheen.addRoundedRect(QRectF(2, 2, 407, 40), 10, 10);
    p.fillPath(sheen, vertical(QRectF(2, 2, 407, 40), QColor(255, 255, 255, 45), QColor(255, 255, 255, 5)));
    emblem(p, QRectF(10, 8, 75, 75));

    QPainterPath name;
    name.addText(98, 56, font(46, true), QStringLiteral("Qeromux"));
    p.setPen(Qt::NoPen);
    p.fillPath(name.translated(0, 2), QColor(0, 20, 24, 120));
    p.fillPath(name, vertical(name.boundingRect(), QColor(0xff, 0xff, 0xff), QColor(0xc6, 0xec, 0xe8)));
    QFont tag = font(12, true);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 3.4);
    p.setFont(tag);
    p.setPen(colour::accentLight);
    p.drawText(QPointF(101, 77), QStringLiteral("VIDEO CONVERTER"));
    return img;
}

// Draws the emblem anew at the wanted size instead of scaling a large picture down. main calls it
// while the pixel ratio is 1, so the size is also the number of pixels.
QImage renderIcon(int size)
{
    QImage img = newImage(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    emblem(p, QRectF(0, 0, size, size));
    return img;
}

// ---------------------------------------------------------------- review mockup

void mockText(QPainter &p, QPointF topLeft, const QString &text, bool bold = false)
{
    p.setFont(font(11, bold));
    p.setPen(bold ? QColor(0xff, 0xff, 0xff) : colour::label);
    p.drawText(QRectF(topLeft, QSizeF(300, 16)), Qt::AlignLeft | Qt::AlignTop, text);
}

// Without the combo flag only the field is drawn, as for the destination path. The text keeps 18
// units free on the right in either case, enough for the arrow button of 15.
void mockCombo(QPainter &p, const QRectF &r, const QString &text, bool combo = true)
{
    p.setPen(QPen(QColor(0x3d, 0x8d, 0x93), 1));
    p.setBrush(QColor(0xf4, 0xfa, 0xfa));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setPen(QColor(0x12, 0x39, 0x3d));
    p.setFont(font(11));
    p.drawText(r.adjusted(5, 0, -18, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    if (!combo)
        return;
    const QRectF arrow(r.right() - 16, r.top() + 1, 15, r.height() - 2);
    glossy(p, roundedRect(arrow, 2), colour::glassTop, colour::glassBottom, colour::glassRim, 0.8);
    QPainterPath tri;
    tri.addPolygon(QPolygonF({arrow.center() + QPointF(-3.5, -1.5), arrow.center() + QPointF(3.5, -1.5),
                              arrow.center() + QPointF(0, 2.5)}));
    p.fillPath(tri, Qt::white);
}

void mockCaption(QPainter &p, const QRect &button, const QString &text)
{
    p.setFont(font(11));
    p.setPen(Qt::white);
    p.drawText(button, Qt::AlignCenter, text);
}

QImage renderMockup(const QImage &background, const QImage &listPanel, const QImage &playPanel,
                    const QImage &start)
{
    QImage img = background.copy();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(listPanelRect.topLeft(), listPanel);
    p.drawImage(playPanelRect.topLeft(), playPanel);
    for (const ButtonSpec &b : buttons) {
        // Leaves out "pause", which would otherwise be painted over "play" at the same place.
        if (b.inMockup)
            p.drawImage(b.geometry.topLeft(), renderLook(b, Look::Normal));
    }
    p.drawImage(startRect.topLeft(), start);

    mockText(p, {12, 10}, QStringLiteral("Qeromux"), true);
    // These x values, like the caption rectangles below, repeat the geometry in the button table;
    // a button moved there has to be moved here too.
    const struct { int x; const char *text; } tools[] = {
        {20, "Add"}, {93, "Trim"}, {155, "Crop"}, {211, "Effect"}, {340, "About"}, {401, "Help"}};
    for (const auto &t : tools)
        mockText(p, {t.x + 20.0, 31 + 42.0}, QString::fromLatin1(t.text));
    // The captions are centred, so leading spaces push the visible words to the right by half the
    // width of the spaces, clear of the icon at the left end.
    mockCaption(p, {78, 415, 84, 21}, QStringLiteral("  Move Up"));
    mockCaption(p, {170, 415, 84, 21}, QStringLiteral("    MoveDown"));
    mockCaption(p, {262, 415, 84, 21}, QStringLiteral("     Remove"));
    mockCaption(p, {354, 415, 84, 21}, QStringLiteral("Clear"));
    mockCaption(p, {329, 497, 48, 23}, QStringLiteral("Browse"));
    mockCaption(p, {383, 497, 39, 23}, QStringLiteral("Open"));

    mockText(p, {525, 106}, QStringLiteral("Preview the source file"), true);
    mockText(p, {600, 336}, QStringLiteral("00:00:00 / 00:00:00"));
    // Track bar: groove and handle.
    inset(p, QRectF(540, 368, 225, 4), 2, QColor(0x03, 0x1a, 0x1d));
    glossy(p, roundedRect(QRectF(600.5, 361.5, 10, 17), 3), QColor(0xe8, 0xfa, 0xf8), QColor(0x8c, 0xc4, 0xc2), colour::glassRim, 0.8);

    mockText(p, {16, 468}, QStringLiteral("Profile:"));
    mockText(p, {268, 468}, QStringLiteral("Video Quality:"));
    mockText(p, {430, 466}, QStringLiteral("Audio Quality:"));
    mockText(p, {16, 501}, QStringLiteral("Destination:"));
    mockText(p, {432, 502}, QStringLiteral("After  Done :"));
    mockCombo(p, QRectF(58, 464, 208, 21), QStringLiteral("iPod - MPEG-4 Video (*.mp4)"));
    mockCombo(p, QRectF(349, 464, 73, 21), QStringLiteral("Normal"));
    mockCombo(p, QRectF(513, 462, 72, 21), QStringLiteral("Normal"));
    mockCombo(p, QRectF(513, 499, 96, 21), QStringLiteral("No Action"));
    mockCombo(p, QRectF(88, 498, 241, 22), QStringLiteral("/home/ann/QERO"), false);

    // Progress bar at 40 % with its caption.
    const QRectF chunk(progressRect.left() + 1, progressRect.top() + 1, (progressRect.width() - 2) * 0.4, progressRect.height() - 2);
    // The strip is 578 wide; less its border of one unit on each side that is 576, of which 40 %
    // makes a bar of 230.4.
    glossy(p, roundedRect(chunk, 2), QColor(0x12, 0x70, 0x65), QColor(0x0b, 0x5a, 0x50), QColor(0x06, 0x4a, 0x40), 0.8);
    mockText(p, {18, 538}, QStringLiteral("Please   add   file(s)"));
    return img;
}

// ---------------------------------------------------------------- output

bool save(const QImage &img, const QString &path, const char *format = "PNG")
{
    QImage out = img;
    if (qstrcmp(format, "BMP") == 0)
        out = img.convertToFormat(QImage::Format_RGB888);
    else
        out = img.convertToFormat(QImage::Format_ARGB32);
    if (!out.save(path, format)) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// The drop-down arrow of the combo boxes, white on their glossy button.
QImage renderComboArrow()
{
    QImage image = newImage(9, 6);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPolygon(QPolygonF({QPointF(0, 0.5), QPointF(9, 0.5), QPointF(4.5, 5.5)}));
    return image;
}

int main(int argc, char **argv)
{
    // Drawing needs fonts but no display; the build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the platform is set, because the constructor loads the platform plugin, and
    // before any drawing, because fonts need the application object.
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: skingen <skin folder> [<mockup.png>]\n");
        return 2;
    }
    const QDir dir(args.at(1));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    // Gathers the result of every save. The &= operator evaluates its right side even when ok is
    // already false, so one failed file doesn't keep the others from being written, and the exit
    // status still becomes 1.
    bool ok = true;
    // Each picture twice: as the window uses it, and at twice the pixels ("name@2x.png")
    // for screens scaled by two, so the artwork stays sharp there.
    for (const int ratio : {1, 2}) {
        // Changes a setting shared by the drawing code, so it has to come before the first picture
        // of each round. All pictures are drawn anew in each round; none is carried over from the
        // other ratio.
        setPixelRatio(ratio);
        const auto file = [&](const QString &name) {
            if (ratio == 1)
                return dir.filePath(name);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            return dir.filePath(name.left(dot) + QStringLiteral("@%1x").arg(ratio) + name.mid(dot));
        };
        // Comes first because the start button's base and both panels are cut from this picture.
        const QImage background = renderBackground();
        ok &= save(background, file(QStringLiteral("background.png")));

        for (const ButtonSpec &b : buttons) {
            for (const Look look : allLooks) {
                const QString name = QStringLiteral("%1_%2.png").arg(QLatin1String(b.name), QLatin1String(lookName(look)));
                ok &= save(renderLook(b, look), file(name));
            }
        }

        const QImage base = startBase(background);
        const QImage ready = startFaceImage(readyFace);
        // Kept in a variable for the mockup at the end of the round; the loop below writes the
        // same look to its file.
        const QImage startNormal = composeStart(base, ready, Look::Normal);
        // start-a is the idle button's disabled picture, start-e the one shown while a run goes on.
        ok &= save(composeStart(base, ready, Look::Disabled), file(QStringLiteral("start-a.bmp")), "BMP");
        ok &= save(composeStart(base, startFaceImage(busyFace), Look::Normal), file(QStringLiteral("start-e.bmp")), "BMP");
        // Writes the idle button in four looks. The disabled one shows the same picture as
        // start-a, here as a PNG.
        for (const Look look : allLooks) {
            const QString name = QStringLiteral("start_%1.png").arg(QLatin1String(lookName(look)));
            ok &= save(composeStart(base, ready, look), file(name));
        }

        const QImage playPanel = renderPlayPanel(background);
        const QImage listPanel = renderListPanel(background);
        ok &= save(playPanel, file(QStringLiteral("playpanel.png")));
        ok &= save(listPanel, file(QStringLiteral("listpanel.png")));
        ok &= save(renderLogo(), file(QStringLiteral("logo.png")));
        ok &= save(renderComboArrow(), file(QStringLiteral("arrow-down.png")));
        if (ratio > 1)
            continue; // the desktop's icons and the mockup are drawn once
        ok &= save(renderIcon(256), file(QStringLiteral("qeromux.png")));
        ok &= save(renderIcon(48), file(QStringLiteral("qeromux-48.png")));
        // The mockup's path is used as given and is not placed in the skin folder, which keeps it
        // apart from the files the program loads.
        if (args.size() > 2)
            ok &= save(renderMockup(background, listPanel, playPanel, startNormal), args.at(2));
    }
    return ok ? 0 : 1;
}
