// TCanvas text: fonts mapped to installed faces, TextOut with GDI's reference point and
// background modes, TextRect, and DrawText's layout flags.
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/CanvasDraw_p.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/ForkSafeMutex.h"

#include <QCoreApplication>
#include <QFontDatabase>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace CanvasPrivate {

// Each byte becomes exactly one UTF-16 character through the Cp1252 table, so character indices in
// the result match byte indices in Text. A tab turns into a blank unless KeepTabs is set.
QString ToQString(const AnsiString& Text, bool KeepTabs) {
    QString Result;
    Result.reserve(static_cast<qsizetype>(Text.size()));
    for (const char C : Text) {
        if (C == '\t' && !KeepTabs)
            Result.append(QChar(u' '));
        else
            Result.append(QChar(static_cast<char16_t>(Cp1252::ToUnicode(static_cast<std::uint8_t>(C)))));
    }
    return Result;
}

// The colour is first resolved by ColorToDisplayRGB and then split into channels. The resulting
// QColor is fully opaque.
QColor ToQColor(TColor Color) {
    const TColor RGB = ColorToDisplayRGB(Color);
    return QColor(GetRValue(RGB), GetGValue(RGB), GetBValue(RGB));
}

// The pixel's alpha is dropped; only the red, green and blue channels go into the TColor.
TColor FromQRgb(QRgb Pixel) {
    return RGB(static_cast<std::uint8_t>(qRed(Pixel)), static_cast<std::uint8_t>(qGreen(Pixel)),
               static_cast<std::uint8_t>(qBlue(Pixel)));
}

namespace {

// The name is lowercased before it is matched against the table, so "Arial" and "ARIAL" both map
// to Liberation Sans. A name that is not in the table is checked with its original case.
QString LookUpFontFamily(const AnsiString& Name) {
    std::string Key;
    for (const char C : Name)
        Key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(C))));
    static const struct {
        const char* Windows;
        const char* Installed;
    } Substitutes[] = {
        {"ms sans serif", "Liberation Sans"},    {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},     {"ms shell dlg 2", "Liberation Sans"},
        {"arial", "Liberation Sans"},            {"helvetica", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},           {"verdana", "Liberation Sans"},
        {"system", "Liberation Sans"},           {"small fonts", "Liberation Sans"},
        {"courier new", "Liberation Mono"},      {"courier", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},         {"terminal", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},   {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},           {"ms serif", "Liberation Serif"},
    };
    for (const auto& Entry : Substitutes)
        if (Key == Entry.Windows)
            return QString::fromLatin1(Entry.Installed);
    // This is reached only for names the table does not list. The face is used as it is when the
    // font database reports it installed.
    const QString Family = ToQString(Name);
    if (QFontDatabase::hasFamily(Family))
        return Family;
    // A face this machine lacks draws in the suite's default face, never in whatever
    // fontconfig happens to pick.
    return QStringLiteral("Liberation Sans");
}

} // namespace

// Asking fontconfig whether a face is installed costs more than drawing the text, and the
// answer does not change while the program runs: each name is looked up once.
QString MapFontFamily(const AnsiString& Name) {
    // The lock stays held while LookUpFontFamily runs on a miss, so two threads cannot look up the
    // same name at once. The map is never pruned and keeps one entry per distinct name asked for.
    static TForkSafeMutex Guard; // held across a fork, as a child may draw
    static std::unordered_map<AnsiString, QString> Families;
    const std::lock_guard Lock(Guard);
    const auto Found = Families.find(Name);
    if (Found != Families.end())
        return Found->second;
    return Families.emplace(Name, LookUpFontFamily(Name)).first->second;
}

// Antialiasing and kerning are switched off, and hinting is set to full, so glyph pixels and
// advances come out whole.
QFont ToQFont(const TFont& Font) {
    QFont Result(MapFontFamily(Font.Name()));
    Result.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    Result.setKerning(false);
    // Full hinting gives whole-pixel advances, so a string is as wide as its characters
    // added up, as with GDI's fonts.
    Result.setHintingPreference(QFont::PreferFullHinting);
    Result.setBold(Font.Style().Contains(fsBold));
    Result.setItalic(Font.Style().Contains(fsItalic));
    Result.setUnderline(Font.Style().Contains(fsUnderline));
    Result.setStrikeOut(Font.Style().Contains(fsStrikeOut));
    // A height of 0 is treated as -11, an 11-pixel em. Heights in the style of GDI follow:
    // negative values give the em, positive values give the whole cell.
    const int Height = Font.Height() == 0 ? -11 : Font.Height();
    if (Height < 0) {
        Result.setPixelSize(-Height); // the em height: GDI's character height
    } else {
        // A positive height is the cell (ascent + descent): scale the em to fit it.
        Result.setPixelSize(Height);
        const QFontMetrics Metrics(Result);
        const int Cell = Metrics.ascent() + Metrics.descent();
        // The scaling is done once, not repeated. For example, Height 16 at em 16 gives Cell 19,
        // so the em becomes lround(16*16/19.0) = 13. The new cell may still differ from 16 by a
        // pixel.
        if (Cell > 0 && Cell != Height)
            Result.setPixelSize(std::max(1, static_cast<int>(std::lround(double(Height) * Height / Cell))));
    }
    // Width is the average character width asked for. It becomes a stretch percentage: Width 6
    // against a natural 8 gives 75. The value is clamped to 1..4000, the range QFont::setStretch
    // accepts.
    if (Font.Width() > 0) {
        const int Natural = QFontMetrics(Result).averageCharWidth();
        if (Natural > 0)
            Result.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * Font.Width() / Natural)), 1, 4000));
    }
    return Result;
}

} // namespace CanvasPrivate

namespace {

// What a QFont is made from: the installed face a name maps to, not the name, so the Windows
// names of one face share it; the colour and the orientation are applied when drawing, so a
// change of either keeps the realised font (the script editors colour every character).
struct TFontKey {
    QString Family;
    int Height = 0;
    int Width = 0;
    std::uint8_t Style = 0;
    bool operator==(const TFontKey&) const = default;
};

// The fonts realised lately, with their metrics: canvases that switch between a few faces
// (a label's, a grid cell's) find them here. Few entries, so a plain list.
std::shared_ptr<const TRealisedFont> Realise(const TFont& Font) {
    // The family is taken through MapFontFamily, so names that map to the same installed face give
    // equal keys and share one realised font.
    const TFontKey Key{CanvasPrivate::MapFontFamily(Font.Name()), Font.Height(), Font.Width(),
                       Font.Style().Bits()};
    struct TEntry {
        TFontKey Key;
        std::shared_ptr<const TRealisedFont> Font;
    };
    static TForkSafeMutex Guard; // held across a fork, as a child may draw
    // Never destroyed: fonts must not be released among the static destructors, after Qt's
    // own globals. An application made anew (tests make several) starts the list afresh.
    static auto* Recent = new std::deque<TEntry>;
    static const QCoreApplication* Owner = nullptr;
    const std::lock_guard Lock(Guard);
    // A QCoreApplication that differs from the one the list was built under empties the list, so
    // fonts made under an earlier application are not handed out.
    if (Owner != QCoreApplication::instance()) {
        Recent->clear();
        Owner = QCoreApplication::instance();
    }
    // A hit is returned without being moved to the front. Eviction therefore follows insertion
    // order, not recent use.
    for (const TEntry& Entry : *Recent)
        if (Entry.Key == Key)
            return Entry.Font;
    // When 32 entries are held, the oldest one (at the back) is dropped before the new one goes in
    // front.
    constexpr std::size_t Kept = 32;
    if (Recent->size() == Kept)
        Recent->pop_back();
    QFont Q = CanvasPrivate::ToQFont(Font);
    QFontMetrics M(Q);
    // The metrics are built once, together with the font, and are shared by every canvas that gets
    // this entry.
    Recent->push_front({Key, std::make_shared<const TRealisedFont>(TRealisedFont{std::move(Q), std::move(M)})});
    return Recent->front().Font;
}

} // namespace

// There are two levels of checking. A generation change whose name, height, width and style all
// match (a change of colour or orientation, say) keeps the current realisation. After this method
// runs, Realisation is never null, because Realise always returns an entry.
const QFont& TCanvas::Impl::RealisedFont() {
    if (FontGeneration != Font.Generation()) {
        const std::uint8_t Style = Font.Style().Bits();
        if (!Realisation || Font.Name() != FontName || Font.Height() != FontHeight ||
            Font.Width() != FontWidth || Style != FontStyle) {
            std::shared_ptr<const TRealisedFont> Entry = Realise(Font);
            // The advance caches belong to the realised font. They are cleared only when the entry
            // really changes, so switching between two names that map to one face keeps them.
            if (Entry != Realisation) {
                Realisation = std::move(Entry);
                CharAdvances.fill(0);
                TextAdvances.clear();
            }
            FontName = Font.Name();
            FontHeight = Font.Height();
            FontWidth = Font.Width();
            FontStyle = Style;
        }
        FontGeneration = Font.Generation();
    }
    return Realisation->Font;
}

const QFontMetrics& TCanvas::Impl::FontMetrics() {
    RealisedFont();
    return Realisation->Metrics;
}

// The pointer comparison saves calling setFont when the painter already holds this realisation.
// This holds only as long as every other setFont is undone by a save/restore pair.
void TCanvas::Impl::UseFont(QPainter& P) {
    RealisedFont();
    if (PainterFont == Realisation)
        return;
    P.setFont(Realisation->Font);
    PainterFont = Realisation;
}

// S must be ToQString(Text), because the caches are keyed by the bytes and measured through S.
int TCanvas::Impl::Advance(const AnsiString& Text, const QString& S) {
    const QFontMetrics& M = FontMetrics();
    if (Text.size() == 1) {
        // The 256 slots are indexed by byte and store the advance plus one, so 0 means not yet
        // measured. For example, an advance of 7 is stored as 8, and a true advance of 0 is still
        // cached as 1.
        int& Known = CharAdvances[static_cast<unsigned char>(Text[0])];
        if (Known == 0)
            Known = M.horizontalAdvance(S) + 1;
        return Known - 1;
    }
    if (const auto Found = TextAdvances.find(Text); Found != TextAdvances.end())
        return Found->second;
    constexpr std::size_t Kept = 4096;
    // Once 4096 strings are cached, the whole map is emptied rather than trimmed entry by entry.
    if (TextAdvances.size() >= Kept)
        TextAdvances.clear();
    const int Width = M.horizontalAdvance(S);
    TextAdvances.emplace(Text, Width);
    return Width;
}

namespace {

// The cell height is ascent plus descent; the leading is not included.
int CellHeight(const QFontMetrics& M) { return M.ascent() + M.descent(); }

// Puts the painter's coordinates at (X, Y) turned by the font's orientation.
void RotateAt(QPainter& P, int X, int Y, int Orientation) {
    P.translate(X, Y);
    P.rotate(-Orientation / 10.0);
}

// Only the canvas origin's translation is put back; any other transform the painter had is
// dropped.
void RestoreTransform(QPainter& P, QPoint Origin) {
    P.resetTransform();
    P.translate(Origin);
}

} // namespace

TSize TCanvas::TextExtent(const AnsiString& Text) const {
    const QFontMetrics& M = FImpl->FontMetrics();
    // The height is the cell height whatever the text, so empty text measures as {0, cell height}.
    return {FImpl->Advance(Text, CanvasPrivate::ToQString(Text)), CellHeight(M)};
}

int TCanvas::TextWidth(const AnsiString& Text) const { return TextExtent(Text).cx; }

int TCanvas::TextHeight(const AnsiString& Text) const { return TextExtent(Text).cy; }

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Impl& D = *FImpl;
    // With TA_UPDATECP set, X and Y are ignored and the text starts at the pen's current place.
    const bool UpdateCP = (D.TextAlign & TA_UPDATECP) != 0;
    if (UpdateCP) {
        const TPoint At = D.PenAt();
        X = At.X;
        Y = At.Y;
    }
    const QFontMetrics& M = D.FontMetrics();
    const QString S = CanvasPrivate::ToQString(Text);
    // The width places a centred or right-aligned text and its opaque background; otherwise
    // it is measured when the pen's place is asked for.
    const bool Placed = (D.TextAlign & TA_CENTER) != 0 || D.Opaque();
    // W is 0 unless it is needed now. The pen is then left at X, and the string and realisation
    // are kept in Unmeasured so the width can be found later.
    const int W = Placed ? D.Advance(Text, S) : 0, H = CellHeight(M);
    // The class library's TextOut leaves the pen after the text.
    D.SetPenAt({X + W, Y});
    if (!Placed && !S.isEmpty())
        D.Unmeasured = Impl::TUnmeasured{S, D.Realisation};
    QPainter* P = D.Begin();
    if (!P || S.isEmpty())
        return;
    Changing();
    int DX = 0, DY = 0;
    // Masking with TA_CENTER picks out the horizontal choice. For example, a centred text 40
    // pixels wide starts 20 pixels left of X.
    switch (D.TextAlign & TA_CENTER) {
    case TA_CENTER: DX = -W / 2; break;
    case TA_RIGHT: DX = -W; break;
    default: break;
    }
    // Top alignment is the default. Baseline alignment lifts the cell by its ascent, and bottom
    // alignment lifts it by the cell height.
    switch (D.TextAlign & TA_BASELINE) {
    case TA_BASELINE: DY = -M.ascent(); break;
    case TA_BOTTOM: DY = -H; break;
    default: break;
    }
    const int Orientation = D.Font.Orientation() % 3600;
    int BX = X + DX, BY = Y + DY;
    // Once rotated, the painter's origin is the reference point, so the offsets are used alone and
    // the background turns with the text.
    if (Orientation != 0) {
        RotateAt(*P, X, Y, Orientation);
        BX = DX;
        BY = DY;
    }
    // Text is always composed with source-over, whatever raster mode the pen has.
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    P->setBackgroundMode(Qt::TransparentMode);
    if (D.Opaque())
        P->fillRect(QRect(BX, BY, W, H), CanvasPrivate::ToQColor(D.Brush.Color()));
    D.UseFont(*P);
    P->setPen(CanvasPrivate::ToQColor(D.Font.Color()));
    // drawText takes the baseline, so the ascent is added back to the cell's top.
    P->drawText(QPoint(BX, BY + M.ascent()), S);
    if (Orientation != 0)
        RestoreTransform(*P, D.Origin);
    Changed();
}

// Unlike TextOut, this measures with QFontMetrics directly, ignores orientation and TA_UPDATECP,
// and leaves the pen where it is.
void TCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
    Impl& D = *FImpl;
    QPainter* P = D.Begin();
    if (!P)
        return;
    Changing();
    const QRect Box = CanvasDraw::ToQRect(Rect);
    P->save();
    // The clip is intersected with the painter's existing clip, not substituted for it.
    P->setClipRect(Box, Qt::IntersectClip);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // ExtTextOut with ETO_OPAQUE: the whole rectangle takes the background first.
    if (D.Opaque() && !Box.isEmpty())
        P->fillRect(Box, CanvasPrivate::ToQColor(D.Brush.Color()));
    const QFontMetrics& M = D.FontMetrics();
    const QString S = CanvasPrivate::ToQString(Text);
    const int W = M.horizontalAdvance(S), H = CellHeight(M);
    int DX = 0, DY = 0;
    if ((D.TextAlign & TA_CENTER) == TA_CENTER)
        DX = -W / 2;
    else if ((D.TextAlign & TA_CENTER) == TA_RIGHT)
        DX = -W;
    if ((D.TextAlign & TA_BASELINE) == TA_BASELINE)
        DY = -M.ascent();
    else if ((D.TextAlign & TA_BASELINE) == TA_BOTTOM)
        DY = -H;
    // setFont is used here inside save/restore, so restore puts the previous font back and the
    // font UseFont last recorded stays true.
    P->setFont(D.RealisedFont());
    P->setPen(CanvasPrivate::ToQColor(D.Font.Color()));
    P->setBackgroundMode(Qt::TransparentMode);
    P->drawText(QPoint(X + DX, Y + DY + M.ascent()), S);
    P->restore();
    Changed();
}

// ---- DrawText

namespace {

struct TextLine {
    QString Text;
    int Underline = -1; // index of the "&" prefixed character, or -1
};

// "&x" underlines x, "&&" is one "&"; a lone "&" at the end is dropped.
TextLine StripPrefix(const QString& Source, bool Prefix) {
    // For example, "&File" gives "File" with Underline 0, "A&&B" gives "A&B" with no underline,
    // and "Save &" gives "Save ". With several prefixes, the last one wins.
    TextLine Line;
    if (!Prefix) {
        Line.Text = Source;
        return Line;
    }
    for (qsizetype I = 0; I < Source.size(); ++I) {
        if (Source[I] != u'&') {
            Line.Text.append(Source[I]);
            continue;
        }
        if (I + 1 >= Source.size())
            break;
        ++I;
        if (Source[I] != u'&')
            Line.Underline = static_cast<int>(Line.Text.size());
        Line.Text.append(Source[I]);
    }
    return Line;
}

struct Layout {
    const QFontMetrics& M;
    int TabWidth = 0;
    bool ExpandTabs = false;

    // Tab stops fall at multiples of TabWidth from the string's start. With TabWidth 64, "ab\tc"
    // puts c at 64 when ab measures 14. A TabWidth of 0 makes tabs add nothing.
    int Width(const QString& S) const {
        if (!ExpandTabs || !S.contains(u'\t'))
            return M.horizontalAdvance(S);
        int X = 0;
        const QStringList Pieces = S.split(u'\t');
        for (qsizetype I = 0; I < Pieces.size(); ++I) {
            X += M.horizontalAdvance(Pieces[I]);
            if (I + 1 < Pieces.size() && TabWidth > 0)
                X = (X / TabWidth + 1) * TabWidth;
        }
        return X;
    }
};

// CR, LF and CRLF each end a line, with CRLF counted once. A trailing break yields a final empty
// line, so "a\n" gives ["a", ""] and empty text gives [""].
QStringList SplitLines(const QString& Text) {
    QStringList Lines;
    QString Current;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == u'\r' || C == u'\n') {
            Lines.append(Current);
            Current.clear();
            if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
            continue;
        }
        Current.append(C);
    }
    Lines.append(Current);
    return Lines;
}

// Breaks one paragraph at blanks so each line fits MaxWidth; a word wider than that keeps a
// line of its own, as DrawText does without DT_EDITCONTROL.
void WrapInto(std::vector<TextLine>& Out, const TextLine& Paragraph, const Layout& L, int MaxWidth) {
    const QString& S = Paragraph.Text;
    qsizetype Start = 0;
    while (Start < S.size()) {
        qsizetype End = Start, LastBreak = -1;
        // The line grows one character at a time until the span up to End is wider than MaxWidth.
        // The End > Start check keeps at least one character on each line.
        while (End < S.size()) {
            if (S[End] == u' ')
                LastBreak = End;
            if (L.Width(S.mid(Start, End - Start + 1)) > MaxWidth && End > Start)
                break;
            ++End;
        }
        // The line breaks at the last blank seen, provided that blank lies past Start. For "one
        // two three", with "one two t" too wide, End moves back to the blank after "two".
        if (End < S.size() && LastBreak > Start)
            End = LastBreak;
        else if (End < S.size() && LastBreak == -1) {
            // A word wider than the box: run to the next blank.
            while (End < S.size() && S[End] != u' ')
                ++End;
        }
        TextLine Line;
        Line.Text = S.mid(Start, End - Start);
        // The underline index is carried over only when the prefixed character falls on this line,
        // and it is made relative to the line's start.
        if (Paragraph.Underline >= Start && Paragraph.Underline < End)
            Line.Underline = static_cast<int>(Paragraph.Underline - Start);
        while (Line.Text.endsWith(u' '))
            Line.Text.chop(1);
        Out.push_back(Line);
        Start = End;
        // The blanks at the break are skipped, so the next line never starts with one.
        while (Start < S.size() && S[Start] == u' ')
            ++Start;
    }
    // The loop makes nothing from an empty paragraph, so one empty line is pushed to keep a blank
    // line in the layout.
    if (S.isEmpty())
        Out.push_back(Paragraph);
}

void ApplyEndEllipsis(TextLine& Line, const Layout& L, int MaxWidth) {
    if (L.Width(Line.Text) <= MaxWidth)
        return;
    const QString Dots = QStringLiteral("...");
    QString S = Line.Text;
    // Characters are chopped from the end until the text plus "..." fits. If nothing fits, the
    // line becomes just "...", even when that is wider than the box.
    while (!S.isEmpty() && L.Width(S + Dots) > MaxWidth)
        S.chop(1);
    Line.Text = S + Dots;
    // The underline is dropped when its character was chopped away.
    if (Line.Underline >= S.size())
        Line.Underline = -1;
}

} // namespace

int TCanvas::DrawText(const AnsiString& Text, TRect& Rect, std::uint32_t Flags) {
    Impl& D = *FImpl;
    // Empty text draws nothing, no background included, and returns 0. Under DT_CALCRECT the
    // rectangle collapses to its top-left corner.
    if (Text.empty()) {
        if (Flags & DT_CALCRECT) {
            Rect.Right = Rect.Left;
            Rect.Bottom = Rect.Top;
        }
        return 0;
    }
    const QFontMetrics& M = D.FontMetrics();
    Layout L{M};
    L.ExpandTabs = (Flags & DT_EXPANDTABS) != 0;
    // DT_TABSTOP takes the tab size in characters from bits 8 to 15 of Flags; 4<<8 gives 4.
    // Without it the size is 8, and a size of 0 is raised to 1.
    const int TabChars = (Flags & DT_TABSTOP) ? static_cast<int>((Flags >> 8) & 0xFF) : 8;
    L.TabWidth = std::max(1, TabChars) * M.averageCharWidth();
    const bool Prefix = (Flags & DT_NOPREFIX) == 0;
    const bool SingleLine = (Flags & DT_SINGLELINE) != 0;
    const int BoxWidth = Rect.Width();
    const int LineHeight = CellHeight(M) + ((Flags & DT_EXTERNALLEADING) ? M.leading() : 0);

    // Tabs are kept only for expansion; otherwise each one is already a blank.
    const QString Source = CanvasPrivate::ToQString(Text, L.ExpandTabs);
    std::vector<TextLine> Lines;
    // Line breaks are removed, not turned into blanks, so "a\r\nb" draws as "ab".
    if (SingleLine) {
        QString Flat = Source;
        Flat.remove(u'\r');
        Flat.remove(u'\n');
        Lines.push_back(StripPrefix(Flat, Prefix));
    } else {
        for (const QString& Paragraph : SplitLines(Source)) {
            const TextLine Stripped = StripPrefix(Paragraph, Prefix);
            if (Flags & DT_WORDBREAK)
                WrapInto(Lines, Stripped, L, BoxWidth);
            else
                Lines.push_back(Stripped);
        }
    }
    // The word and path ellipsis flags are handled here in the same way as the end ellipsis.
    if (Flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (TextLine& Line : Lines)
            ApplyEndEllipsis(Line, L, BoxWidth);

    const int TotalHeight = LineHeight * static_cast<int>(Lines.size());
    // Left and Top stay as they are. Right and Bottom are fitted to the widest line and the total
    // height, and nothing is drawn.
    if (Flags & DT_CALCRECT) {
        int Widest = 0;
        for (const TextLine& Line : Lines)
            Widest = std::max(Widest, L.Width(Line.Text));
        Rect.Right = Rect.Left + Widest;
        Rect.Bottom = Rect.Top + TotalHeight;
        return TotalHeight;
    }

    int Y = Rect.Top;
    // Vertical placement applies to single lines only. For example, a 30-pixel box and 16-pixel
    // lines give Y = Top + 7.
    if (SingleLine && (Flags & DT_VCENTER))
        Y = Rect.Top + (Rect.Height() - LineHeight) / 2;
    else if (SingleLine && (Flags & DT_BOTTOM))
        Y = Rect.Bottom - LineHeight;
    // For a centred or bottom-aligned single line, the result is the line's bottom measured from
    // Top: 7 + 16 = 23 in the example above.
    const int Result = (SingleLine && (Flags & (DT_VCENTER | DT_BOTTOM))) ? Y - Rect.Top + LineHeight
                                                                         : TotalHeight;
    QPainter* P = D.Begin();
    if (!P)
        return Result;
    Changing();
    P->save();
    if (!(Flags & DT_NOCLIP))
        P->setClipRect(CanvasDraw::ToQRect(Rect), Qt::IntersectClip);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    P->setBackgroundMode(Qt::TransparentMode);
    P->setFont(D.RealisedFont());
    const QColor Ink = CanvasPrivate::ToQColor(D.Font.Color());
    const bool Opaque = D.Opaque();
    const QColor Paper = CanvasPrivate::ToQColor(D.Brush.Color());
    for (const TextLine& Line : Lines) {
        const int W = L.Width(Line.Text);
        // Each line is placed on its own. Centring W 40 in a box 100 wide gives X = Left + 30.
        int X = Rect.Left;
        if (Flags & DT_CENTER)
            X = Rect.Left + (BoxWidth - W) / 2;
        else if (Flags & DT_RIGHT)
            X = Rect.Right - W;
        // The background covers only the text's width and cell height, leaving out the external
        // leading.
        if (Opaque && W > 0)
            P->fillRect(QRect(X, Y, W, CellHeight(M)), Paper);
        P->setPen(Ink);
        if (L.ExpandTabs && Line.Text.contains(u'\t')) {
            int PX = X;
            const QStringList Pieces = Line.Text.split(u'\t');
            for (qsizetype I = 0; I < Pieces.size(); ++I) {
                P->drawText(QPoint(PX, Y + M.ascent()), Pieces[I]);
                PX += M.horizontalAdvance(Pieces[I]);
                if (I + 1 < Pieces.size())
                    PX = X + ((PX - X) / L.TabWidth + 1) * L.TabWidth;
            }
        } else {
            P->drawText(QPoint(X, Y + M.ascent()), Line.Text);
        }
        if (Line.Underline >= 0 && !(Flags & DT_HIDEPREFIX)) {
            const int UX = X + L.Width(Line.Text.left(Line.Underline));
            const int UW = M.horizontalAdvance(Line.Text.mid(Line.Underline, 1));
            // The underline is one pixel high, at least one pixel below the baseline, and as wide
            // as the prefixed character.
            P->fillRect(QRect(UX, Y + M.ascent() + std::max(1, M.underlinePos()), UW, 1), Ink);
        }
        Y += LineHeight;
    }
    P->restore();
    Changed();
    return Result;
}
