// Menus on Qt: the item tree is ours; QMenuBar and QMenu show it. A drop-down is filled when it
// opens, after its item's OnClick (Windows' WM_INITMENUPOPUP), and a chosen item's OnClick is
// posted to run once the menu has closed, as Windows posts WM_COMMAND.
#include "platform/gui/Menus.h"

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/TextCompare.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace GuiPrivate;

namespace {

// The names the class library gives keys in shortcut texts.
struct TKeyName {
    std::uint16_t Key;
    std::string_view Name;
};
constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_ESCAPE, "Esc"},  {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"},     {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
constexpr std::uint16_t VK_F24 = 0x87;

AnsiString KeyName(std::uint16_t Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
        return AnsiString(1, static_cast<char>(Key));
    if (Key >= VK_F1 && Key <= VK_F24)
        return "F" + std::to_string(Key - VK_F1 + 1);
    for (const TKeyName& Each : KeyNames)
        if (Each.Key == Key)
            return AnsiString(Each.Name);
    return {};
}

// Takes Prefix off the front of Text, case ignored; false when Text does not start with it.
bool TakePrefix(std::string_view& Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size() || !SameText(Text.substr(0, Prefix.size()), Prefix))
        return false;
    Text.remove_prefix(Prefix.size());
    return true;
}

// "&&" is an ampersand; a single "&" marks the next letter.
AnsiString StripHotkey(const AnsiString& Caption) {
    AnsiString Result;
    for (std::size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == '&' && I + 1 < Caption.size())
            ++I;
        else if (Caption[I] == '&')
            continue;
        Result += Caption[I];
    }
    return Result;
}

char Accelerator(const AnsiString& Caption) {
    for (std::size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != '&')
            continue;
        if (Caption[I + 1] != '&')
            return AnsiUpperChar(Caption[I + 1]);
        ++I;
    }
    return 0;
}

std::unordered_map<std::uint64_t, TMenuItem*>& LiveItems() {
    static std::unordered_map<std::uint64_t, TMenuItem*> Items;
    return Items;
}
std::uint64_t LastId = 0;

// Pop-up loops running, and the choices made in them: posted once the outermost has returned,
// since the loop itself would otherwise run them before TrackPopupMenu is back.
int PopupLoops = 0;
std::vector<std::uint64_t> Deferred;
// The menus of those loops, innermost last.
std::vector<QPointer<QMenu>> RunningMenus;

// Windows posts the chosen item's WM_COMMAND: OnClick runs after the menu has closed, and not
// at all when the item went away or was disabled meanwhile.
void PostClick(std::uint64_t Id) {
    if (PopupLoops > 0) {
        Deferred.push_back(Id);
        return;
    }
    QMetaObject::invokeMethod(
        qApp,
        [Id] {
            Guard([Id] {
                if (TMenuItem* Item = TMenuItem::FindById(Id); Item && Item->Enabled())
                    Item->Click();
            });
        },
        Qt::QueuedConnection);
}

QString ItemText(const TMenuItem& Item) {
    QString Text = ToQString(Item.Caption());
    if (Item.ShortCut() != 0)
        Text += QLatin1Char('\t') + ToQString(ShortCutToText(Item.ShortCut()));
    return Text;
}

void FillMenu(QMenu* Menu, const TMenuItem* Item);

// A menu never takes activation from the form it opened on (Windows' menus are not active
// windows): the keys reach it through the popup all the same, and the form keeps the keyboard
// once it closes. A platform that activates every window it shows is answered by handing
// activation back to the form, which the widgets never saw leave (they ignore activation
// while a popup is open).
void HandBackActivation(QWindow* Focus) {
    const QWidget* Popup = QApplication::activePopupWidget();
    QWidget* Active = QApplication::activeWindow();
    if (!Focus || !Popup || Popup->windowHandle() != Focus || !Active || !Active->windowHandle())
        return;
    Active->windowHandle()->requestActivate();
}

void KeepActivation(QMenu* Menu) {
    static const bool Watching = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, HandBackActivation);
        return true;
    }();
    (void)Watching;
    Menu->setAttribute(Qt::WA_ShowWithoutActivating);
}

// A drop-down for Item: on opening, Item's OnClick runs first and the lines are made from what
// it left.
QMenu* MakeDropDown(QWidget* Parent, const TMenuItem* Item) {
    auto* Menu = new QMenu(Parent);
    KeepActivation(Menu);
    const std::uint64_t Id = Item->Id();
    QObject::connect(Menu, &QMenu::aboutToShow, Menu, [Menu, Id] {
        Guard([Menu, Id] {
            if (TMenuItem* Opening = TMenuItem::FindById(Id))
                Opening->Click();
            if (const TMenuItem* Opening = TMenuItem::FindById(Id))
                FillMenu(Menu, Opening);
            else
                Menu->clear();
        });
    });
    return Menu;
}

void FillMenu(QMenu* Menu, const TMenuItem* Item) {
    for (QMenu* Sub : Menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        Sub->deleteLater();
    Menu->clear();
    for (int I = 0; I < Item->Count(); ++I) {
        const TMenuItem* Each = Item->Items(I);
        if (!Each->Visible())
            continue;
        if (Each->IsLine()) {
            Menu->addSeparator();
            continue;
        }
        QAction* Action = nullptr;
        if (Each->Count() > 0) {
            QMenu* Sub = MakeDropDown(Menu, Each);
            Sub->setTitle(ItemText(*Each));
            Action = Menu->addMenu(Sub);
        } else {
            Action = Menu->addAction(ItemText(*Each));
            const std::uint64_t Id = Each->Id();
            QObject::connect(Action, &QAction::triggered, Action, [Id] { PostClick(Id); });
        }
        Action->setEnabled(Each->Enabled());
        Action->setCheckable(Each->Checked());
        Action->setChecked(Each->Checked());
    }
}

} // namespace

AnsiString ShortCutToText(TShortCut Value) {
    const AnsiString Name = KeyName(Value & 0xFF);
    if (Name.empty())
        return {};
    AnsiString Result;
    if (Value & scShift)
        Result += "Shift+";
    if (Value & scCtrl)
        Result += "Ctrl+";
    if (Value & scAlt)
        Result += "Alt+";
    return Result + Name;
}

TShortCut TextToShortCut(const AnsiString& Text) {
    std::string_view Rest = Text;
    TShortCut Shift = 0;
    for (;;) {
        if (TakePrefix(Rest, "Shift+"))
            Shift |= scShift;
        else if (TakePrefix(Rest, "Ctrl+"))
            Shift |= scCtrl;
        else if (TakePrefix(Rest, "Alt+"))
            Shift |= scAlt;
        else
            break;
    }
    if (Rest.empty())
        return 0;
    for (std::uint16_t Key = VK_BACK; Key <= 0xFF; ++Key)
        if (const AnsiString Name = KeyName(Key); !Name.empty() && SameText(Name, Rest))
            return static_cast<TShortCut>(Key | Shift);
    return 0;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FId(++LastId) {
    LiveItems().emplace(FId, this);
}

TMenuItem::~TMenuItem() {
    LiveItems().erase(FId);
    // Sub-items go with their item, whoever owns them.
    while (!FItems.empty())
        FItems.back()->Free();
    if (FParent)
        FParent->Remove(this);
}

TMenuItem* TMenuItem::FindById(std::uint64_t Id) {
    const auto It = LiveItems().find(Id);
    return It == LiveItems().end() ? nullptr : It->second;
}

void TMenuItem::Changed() {
    if (TMenu* Menu = GetParentMenu())
        Menu->MenuChanged();
}

void TMenuItem::SetCaption(const AnsiString& Value) {
    if (Value == FCaption)
        return;
    FCaption = Value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (Value == FShortCut)
        return;
    FShortCut = Value;
    Changed();
}

void TMenuItem::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    FChecked = Value;
    Changed();
}

void TMenuItem::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Changed();
}

void TMenuItem::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    Changed();
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EMenuError("Índice de menu fora do intervalo"_a);
    return FItems[static_cast<std::size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

int TMenuItem::MenuIndex() const {
    return FParent ? FParent->IndexOf(this) : -1;
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item->FParent)
        throw EMenuError("Menu inserido duas vezes"_a);
    if (Index < 0 || Index > Count())
        throw EMenuError("Índice de menu fora do intervalo"_a);
    // An item inside itself would make a menu without end.
    for (const TMenuItem* Each = this; Each; Each = Each->FParent)
        if (Each == Item)
            throw EMenuError("Menu inserido duas vezes"_a);
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed();
}

void TMenuItem::Delete(int Index) {
    TMenuItem* Item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
    const int Index = IndexOf(Item);
    if (Index < 0)
        throw EMenuError("Submenu não está no menu"_a);
    Delete(Index);
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        FItems.back()->Free();
}

TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    const AnsiString Wanted = StripHotkey(ACaption);
    for (TMenuItem* Each : FItems)
        if (AnsiSameText(StripHotkey(Each->FCaption), Wanted))
            return Each;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut Value) {
    for (TMenuItem* Each : FItems) {
        if (Each->FShortCut == Value)
            return Each;
        if (TMenuItem* Below = Each->FindShortCut(Value))
            return Below;
    }
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* Root = this;
    while (Root->FParent)
        Root = Root->FParent;
    return Root->FMenu;
}

void TMenuItem::Click() {
    if (OnClick && CanFire())
        OnClick(this);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // The items go with the root, which the component model frees; this menu hears no more.
    FItems->FMenu = nullptr;
}

bool TMenu::IsShortCut(TShortCut Value) {
    if (Value == 0)
        return false;
    TMenuItem* Item = FItems->FindShortCut(Value);
    if (!Item)
        return false;
    // The way down to the item is opened as the user would: each menu above it is clicked
    // from the top (its OnClick may enable what it holds), and a disabled one stops the key.
    std::vector<std::uint64_t> Above;
    for (const TMenuItem* Each = Item->Parent(); Each && Each != FItems; Each = Each->Parent())
        Above.push_back(Each->Id());
    const std::uint64_t Root = FItems->Id();
    for (auto It = Above.rbegin(); It != Above.rend(); ++It) {
        TMenuItem* Each = TMenuItem::FindById(*It);
        if (!Each)
            return true;
        if (!Each->Enabled())
            return false;
        Each->Click();
        if (!TMenuItem::FindById(Root))
            return true;
    }
    // What those clicks changed counts: the item is looked up again.
    Item = FItems->FindShortCut(Value);
    if (!Item || !Item->Enabled())
        return false;
    Item->Click();
    return true;
}

// ---- TMainMenu ----

struct TMainMenu::Impl {
    // A title as the bar shows it; the bar is remade only when one of them changes, so an open
    // drop-down is never taken from under the user.
    struct TTitle {
        std::uint64_t Id;
        QString Text;
        bool Enabled;
        bool HasItems;
        bool operator==(const TTitle&) const = default;
    };

    explicit Impl(TMainMenu* Owner) : Owner(Owner) {}
    void Sync();
    QAction* ActionOf(const TMenuItem* Item) const;

    TMainMenu* Owner;
    QPointer<QMenuBar> MenuBar;
    QObject Context; // queued updates die with the menu
    bool Pending = false;
    std::vector<TTitle> Shown;
    std::map<std::uint64_t, QPointer<QMenu>> DropDowns;
    std::map<std::uint64_t, QPointer<QAction>> Actions;
};

void TMainMenu::Impl::Sync() {
    Pending = false;
    if (!MenuBar)
        return;
    std::vector<TTitle> Wanted;
    const TMenuItem* Root = Owner->Items();
    for (int I = 0; I < Root->Count(); ++I)
        if (const TMenuItem* Each = Root->Items(I); Each->Visible() && !Each->IsLine())
            Wanted.push_back({Each->Id(), ItemText(*Each), Each->Enabled(), Each->Count() > 0});
    if (Wanted == Shown)
        return;
    Shown = Wanted;
    MenuBar->clear();
    Actions.clear();
    std::map<std::uint64_t, QPointer<QMenu>> Kept;
    for (const TTitle& Title : Wanted) {
        QAction* Action = nullptr;
        if (Title.HasItems) {
            QPointer<QMenu> Menu = DropDowns[Title.Id];
            if (!Menu)
                Menu = MakeDropDown(MenuBar, TMenuItem::FindById(Title.Id));
            Menu->setTitle(Title.Text);
            Action = MenuBar->addMenu(Menu);
            Kept[Title.Id] = Menu;
        } else {
            Action = MenuBar->addAction(Title.Text);
            const std::uint64_t Id = Title.Id;
            QObject::connect(Action, &QAction::triggered, Action, [Id] { PostClick(Id); });
        }
        Action->setEnabled(Title.Enabled);
        Actions[Title.Id] = Action;
    }
    for (auto& [Id, Menu] : DropDowns)
        if (Menu && !Kept.count(Id))
            Menu->deleteLater();
    DropDowns = std::move(Kept);
}

QAction* TMainMenu::Impl::ActionOf(const TMenuItem* Item) const {
    const auto It = Actions.find(Item->Id());
    return It == Actions.end() ? nullptr : It->second.data();
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), FImpl(std::make_unique<Impl>(this)) {}

TMainMenu::~TMainMenu() {
    delete FImpl->MenuBar.data();
}

QWidget* TMainMenu::Bar(QWidget* Window) {
    if (!FImpl->MenuBar) {
        FImpl->MenuBar = new QMenuBar(Window);
        FImpl->MenuBar->setNativeMenuBar(false);
        FImpl->MenuBar->setFixedHeight(BarHeight);
        FImpl->Shown.clear();
        FImpl->Sync();
    } else if (FImpl->MenuBar->parentWidget() != Window) {
        FImpl->MenuBar->setParent(Window);
    }
    FImpl->MenuBar->show();
    return FImpl->MenuBar;
}

void TMainMenu::MenuChanged() {
    if (!FImpl || !FImpl->MenuBar || FImpl->Pending)
        return;
    FImpl->Pending = true;
    QMetaObject::invokeMethod(&FImpl->Context, [this] { Guard([this] { FImpl->Sync(); }); }, Qt::QueuedConnection);
}

bool TMainMenu::OpenByAccelerator(char Key) {
    if (!FImpl->MenuBar || !FImpl->MenuBar->isVisible())
        return false;
    FImpl->Sync();
    const char Wanted = AnsiUpperChar(Key);
    for (int I = 0; I < Items()->Count(); ++I) {
        const TMenuItem* Title = Items()->Items(I);
        if (!Title->Visible() || !Title->Enabled() || Accelerator(Title->Caption()) != Wanted)
            continue;
        if (Title->Count() == 0) {
            PostClick(Title->Id());
            return true;
        }
        if (QAction* Action = FImpl->ActionOf(Title)) {
            FImpl->MenuBar->setActiveAction(Action);
            return true;
        }
    }
    return false;
}

bool TMainMenu::OpenFirst() {
    if (!FImpl->MenuBar || !FImpl->MenuBar->isVisible())
        return false;
    FImpl->Sync();
    for (int I = 0; I < Items()->Count(); ++I) {
        const TMenuItem* Title = Items()->Items(I);
        if (!Title->Visible() || Title->IsLine() || !Title->Enabled())
            continue;
        if (QAction* Action = FImpl->ActionOf(Title); Action && Title->Count() > 0) {
            FImpl->MenuBar->setActiveAction(Action);
            return true;
        }
    }
    return false;
}

// ---- TPopupMenu ----

namespace {

// Screen points are the suite's (frames of the classic metrics around each client area); the
// desktop places the client where its window manager does. The form the menu opens over gives
// the difference.
QPoint ToDesktop(int X, int Y, TComponent* PopupComponent) {
    TCustomForm* Form = Screen ? Screen->ActiveForm() : nullptr;
    if (auto* Control = dynamic_cast<TControl*>(PopupComponent); !Form && Control)
        Form = Control->ParentForm();
    if (!Form || !Form->HandleAllocated())
        return {X, Y};
    const TPoint Origin = Form->ClientOrigin();
    return QPoint(X, Y) + Form->Widget()->mapToGlobal(QPoint(0, 0)) - QPoint(Origin.X, Origin.Y);
}

} // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (Value == FPopupComponent)
        return;
    if (FPopupComponent)
        FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup() {
    if (OnPopup && CanFire())
        OnPopup(this);
}

void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = Point(X, Y);
    DoPopup();
    QMenu Menu;
    KeepActivation(&Menu);
    FillMenu(&Menu, Items());
    if (Menu.isEmpty())
        return;
    QPoint At = ToDesktop(X, Y, FPopupComponent);
    const int Width = Menu.sizeHint().width();
    if (Alignment == paRight)
        At.rx() -= Width;
    else if (Alignment == paCenter)
        At.rx() -= Width / 2;
    // TrackPopupMenu's own loop: back here once the menu has closed; the choice is posted.
    ++PopupLoops;
    RunningMenus.emplace_back(&Menu);
    QPointer<QWidget> Active = QApplication::activeWindow();
    Menu.exec(At);
    RunningMenus.pop_back();
    // A platform that activated the menu leaves it the active window once it closes (by the
    // program rather than a key): the form it opened on gets the keyboard back.
    if (Active && Active->isVisible() && QApplication::activeWindow() == &Menu)
        Active->activateWindow();
    if (--PopupLoops > 0)
        return;
    for (const std::uint64_t Id : std::exchange(Deferred, {}))
        PostClick(Id);
}

namespace GuiPrivate {

void EndPopupLoops() {
    for (const QPointer<QMenu>& Menu : RunningMenus)
        if (Menu && Menu->isVisible())
            Menu->close();
}

} // namespace GuiPrivate

// ---- What is on the screen ----

bool IsMenuOpen() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

TPoint ShownMenuOrigin(TControl& Control) {
    const QWidget* Menu = QApplication::activePopupWidget();
    auto* Win = dynamic_cast<TWinControl*>(&Control);
    QWidget* Host = Win ? Win->Widget() : Control.Parent() ? Control.Parent()->Widget() : nullptr;
    if (!Menu || !Host)
        return {-1, -1};
    QPoint At = Host->mapFromGlobal(Menu->mapToGlobal(QPoint(0, 0)));
    if (!Win)
        At -= QPoint(Control.Left(), Control.Top());
    return {At.x(), At.y()};
}

std::vector<TShownMenuItem> ShownMenu() {
    std::vector<TShownMenuItem> Lines;
    const auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!Menu)
        return Lines;
    for (const QAction* Action : Menu->actions()) {
        if (!Action->isVisible())
            continue;
        TShownMenuItem Line;
        if (Action->isSeparator()) {
            Line.Caption = "-";
        } else {
            const QString Text = Action->text();
            const qsizetype Tab = Text.indexOf(QLatin1Char('\t'));
            Line.Caption = FromQString(Tab < 0 ? Text : Text.left(Tab));
            if (Tab >= 0)
                Line.ShortCutText = FromQString(Text.mid(Tab + 1));
        }
        Line.Checked = Action->isChecked();
        Line.Enabled = Action->isEnabled();
        Lines.push_back(std::move(Line));
    }
    return Lines;
}
