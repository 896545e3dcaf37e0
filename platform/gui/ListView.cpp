// TCustomListView over Qt item views. Our items are the truth; one QStandardItemModel mirrors
// them for a QTreeView (report style) and a QListView (the other styles), stacked in one
// widget and sharing one selection. The system's icon list is the desktop's icons of file
// types, one entry per type, shared by every list view of the program.
#include "platform/gui/ListView.h"

#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Paths.h"

#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <map>

using namespace GuiPrivate;

namespace {

// Icons is indexed by the number that IconIndex returns, and ByType maps a MIME type name to that
// number, so each type is stored once.
struct SystemIconList {
    std::vector<QIcon> Icons;
    std::map<QString, int> ByType;
};

SystemIconList& SystemIcons() {
    static SystemIconList List;
    return List;
}

// The first icon seen for a type is kept. A later call with another icon for the same type returns
// the old index.
int IconIndex(const QString& Type, const QIcon& Icon) {
    auto& List = SystemIcons();
    const auto It = List.ByType.find(Type);
    if (It != List.ByType.end())
        return It->second;
    List.Icons.push_back(Icon);
    return List.ByType[Type] = static_cast<int>(List.Icons.size()) - 1;
}

QIcon SystemIcon(int Index) {
    const auto& Icons = SystemIcons().Icons;
    // An index out of range, such as -1, gives a null icon, so an item without an image shows
    // none.
    return Index >= 0 && Index < static_cast<int>(Icons.size()) ? Icons[static_cast<std::size_t>(Index)] : QIcon();
}

TDateTime ToDateTime(const QDateTime& Time) {
    // An invalid time becomes 0, and so does a date or time that TryEncodeDate or TryEncodeTime
    // rejects.
    if (!Time.isValid())
        return 0;
    // Converted to local time first, so the TDateTime holds the local clock's values.
    const QDateTime Local = Time.toLocalTime();
    const QDate D = Local.date();
    const QTime T = Local.time();
    TDateTime Day = 0, Clock = 0;
    if (!TryEncodeDate(D.year(), D.month(), D.day(), Day) || !TryEncodeTime(T.hour(), T.minute(), T.second(), T.msec(), Clock))
        return 0;
    // The day number plus the fraction of the day.
    return Day + Clock;
}

Qt::Alignment ToQtAlignment(TAlignment A) {
    switch (A) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

TShellFileInfo ShellFileInfo(const AnsiString& Path) {
    static QFileIconProvider Provider;
    static QMimeDatabase Types;
    std::string Host;
    // Named is false when TryHostPath finds no host path. The type then falls back to
    // application/octet-stream and the dates stay as TShellFileInfo starts them.
    const bool Named = TryHostPath(Path, Host);
    const QFileInfo Info(QString::fromStdString(Host));
    const bool Folder = Named && Info.isDir();
    const QMimeType Type = Folder ? Types.mimeTypeForName(QStringLiteral("inode/directory"))
                           : Named && Info.exists() ? Types.mimeTypeForFile(Info)
                                                    : Types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    // Used when the desktop theme has no icon for the type.
    const QIcon Fallback = Provider.icon(Folder ? QFileIconProvider::Folder : QFileIconProvider::File);
    TShellFileInfo Result;
    // The type name is the key into the shared list, so every file of one type gets the same index
    // and the icon found first.
    Result.IconIndex = IconIndex(Type.name(), QIcon::fromTheme(Type.iconName(), Fallback));
    Result.TypeName = FromQString(Type.comment());
    if (Named && Info.exists()) {
        Result.Modified = ToDateTime(Info.lastModified());
        const QDateTime Birth = Info.birthTime();
        // When the file system records no birth time, Created copies Modified.
        Result.Created = Birth.isValid() ? ToDateTime(Birth) : Result.Modified;
        Result.Accessed = ToDateTime(Info.lastRead());
    }
    return Result;
}

// A QObject so that it can filter events for the stack and both viewports.
struct TCustomListView::Impl : QObject {
    explicit Impl(TCustomListView* Owner) : View(Owner) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    QAbstractItemView* Current() const {
        return View->FViewStyle == vsReport ? static_cast<QAbstractItemView*>(Tree) : List;
    }
    void ApplyStyle();
    void SyncSelection();
    QList<QStandardItem*> MakeRow(const TListItem& Item) const;
    // Puts the item's texts and image into its row of the model.
    void PutRow(const TListItem& Item);
    // The view of the current style with its items placed now (views place them lazily).
    QAbstractItemView* LaidOut() {
        // Makes sure the widget and its views exist. doItemsLayout forces item positions, so
        // indexAt and visualRect answer for the current items.
        View->HandleNeeded();
        QAbstractItemView* Shown = Current();
        Shown->doItemsLayout();
        return Shown;
    }

    TCustomListView* View;
    QStackedWidget* Stack = nullptr;
    QStandardItemModel* Model = nullptr;
    QTreeView* Tree = nullptr;
    QListView* List = nullptr;
    // Set while Refresh rebuilds the model, so the selection changes that causes neither overwrite
    // the items' Selected nor fire OnChange.
    bool Filling = false;
};

bool TCustomListView::Impl::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::MouseButtonDblClick:
        if (Watched == Tree->viewport() || Watched == List->viewport())
            Guard([this] { View->DblClick(); });
        // Not consumed, so the view still handles the double click itself.
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* Drag = static_cast<QDropEvent*>(Event);
        // Refused drags fall through to the view. Files are taken only when DragAcceptFiles is on
        // and the drag carries URLs.
        if (!View->FAcceptFiles || !Drag->mimeData()->hasUrls())
            return false;
        Drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        if (!View->FAcceptFiles)
            return false;
        TDropFiles Files;
        for (const QUrl& Url : Drop->mimeData()->urls()) {
            // URLs that are not local files are left out. A drop made only of such URLs still
            // sends WM_DROPFILES, with an empty list.
            if (Url.isLocalFile())
                Files.Files.push_back(FromHostPath(Url.toLocalFile().toStdString()));
        }
        // Mapped into the stack's coordinates, the same ones that GetItemAt and ItemRect use.
        const QPoint At = static_cast<QWidget*>(Watched)->mapTo(Stack, Drop->position().toPoint());
        Files.Point = {At.x(), At.y()};
        Drop->acceptProposedAction();
        // Files lives on the stack, so its address is good only during the Perform call.
        Guard([&] { View->Perform(WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&Files)); });
        return true;
    }
    default:
        return false;
    }
}

void TCustomListView::Impl::ApplyStyle() {
    const TViewStyle Style = View->FViewStyle;
    Stack->setCurrentWidget(Style == vsReport ? static_cast<QWidget*>(Tree) : List);
    const bool Large = Style == vsIcon;
    List->setViewMode(Large ? QListView::IconMode : QListView::ListMode);
    List->setIconSize(Large ? QSize(32, 32) : QSize(16, 16));
    // The list style fills columns top to bottom; the small icon style rows left to right.
    List->setFlow(Style == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    List->setWrapping(true);
    List->setResizeMode(QListView::Adjust);
    List->setMovement(QListView::Static);
    Tree->header()->setVisible(View->FShowColumnHeaders);
    Tree->header()->setSectionsClickable(View->ColumnClick);
}

void TCustomListView::Impl::SyncSelection() {
    if (Filling)
        return;
    const QItemSelectionModel* Selection = Tree->selectionModel();
    // Reads the shared selection model, so this works for both views. FIndex must match the model
    // rows, which Renumber and Refresh keep true.
    for (const auto& Item : View->FItems)
        // The list styles select the caption's cell alone, the report style whole rows.
        Item->Selected = Selection->isSelected(Model->index(Item->FIndex, 0));
}

TCustomListView::TCustomListView(TComponent* AOwner) : TWinControl(AOwner), FListImpl(std::make_unique<Impl>(this)) {
    SetTabStop(true);
    ControlStyle = {csClickEvents, csDoubleClicks};
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(0, 0, 250, 150);
}

TCustomListView::~TCustomListView() {
    Impl& I = *FListImpl;
    if (!I.Stack)
        return;
    // The widget goes after this object: nothing it reports while it is torn down may reach
    // the items.
    for (QObject* Watched : {static_cast<QObject*>(I.Stack), static_cast<QObject*>(I.Tree->viewport()),
                             static_cast<QObject*>(I.List->viewport())})
        Watched->removeEventFilter(&I);
    // Both connections use the stack as their context. Cutting them stops header clicks and
    // selection changes from calling into this object while the widget is torn down.
    QObject::disconnect(I.Tree->header(), nullptr, I.Stack, nullptr);
    QObject::disconnect(I.Tree->selectionModel(), nullptr, I.Stack, nullptr);
}

// Both views share one model and one selection model, the tree's.
QWidget* TCustomListView::CreateWidget() {
    Impl& I = *FListImpl;
    I.Stack = new QStackedWidget;
    I.Stack->setFocusPolicy(Qt::StrongFocus);
    // Parented to the stack, so the model is deleted with it.
    I.Model = new QStandardItemModel(I.Stack);
    I.Tree = new QTreeView;
    I.List = new QListView;
    I.Tree->setRootIsDecorated(false);
    I.Tree->setUniformRowHeights(true);
    I.Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    I.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    I.Tree->header()->setMinimumSectionSize(0);
    I.Tree->header()->setStretchLastSection(false);
    I.Tree->setModel(I.Model);
    I.List->setModel(I.Model);
    // The list takes the tree's selection model, so a selection made in one view shows in the
    // other when the style changes.
    I.List->setSelectionModel(I.Tree->selectionModel());
    I.Stack->addWidget(I.Tree);
    I.Stack->addWidget(I.List);
    I.Stack->setAcceptDrops(FAcceptFiles);
    // The stack gets drag events, and the viewports get double clicks and drops made over the
    // items.
    for (QObject* Watched : {static_cast<QObject*>(I.Stack), static_cast<QObject*>(I.Tree->viewport()),
                             static_cast<QObject*>(I.List->viewport())})
        Watched->installEventFilter(&I);
    QObject::connect(I.Tree->header(), &QHeaderView::sectionClicked, I.Stack, [this](int Section) {
        Guard([&] {
            if (ColumnClick && Section >= 0 && Section < ColumnCount())
                ColClick(Column(Section));
        });
    });
    QObject::connect(I.Tree->selectionModel(), &QItemSelectionModel::selectionChanged, I.Stack, [this] {
        Guard([this] {
            if (FListImpl->Filling)
                return;
            FListImpl->SyncSelection();
            if (OnChange && CanFire())
                OnChange(this);
        });
    });
    // Fills the model from the items and columns made before the widget existed.
    Refresh();
    return I.Stack;
}

void TCustomListView::Refresh() {
    // Put off while inside BeginUpdate or before the widget exists. FDirty lets EndUpdate rebuild
    // the model later.
    if (FUpdateCount > 0 || !FListImpl->Model) {
        FDirty = true;
        return;
    }
    FDirty = false;
    Impl& I = *FListImpl;
    I.Filling = true;
    const bool Multi = FMultiSelect;
    I.Tree->setSelectionMode(Multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    I.List->setSelectionMode(I.Tree->selectionMode());
    // Clear drops headers and rows alike; the whole model is built again from FItems and FColumns.
    I.Model->clear();
    // At least one column, so a view without columns still shows the captions.
    const int Columns = std::max(1, ColumnCount());
    I.Model->setColumnCount(Columns);
    for (int C = 0; C < ColumnCount(); ++C) {
        auto* Header = new QStandardItem(ToQString(Column(C)->Caption));
        Header->setTextAlignment(ToQtAlignment(Column(C)->Alignment));
        I.Model->setHorizontalHeaderItem(C, Header);
    }
    for (const auto& Item : FItems)
        I.Model->appendRow(I.MakeRow(*Item));
    for (int C = 0; C < ColumnCount(); ++C)
        I.Tree->header()->resizeSection(C, std::max(0, Column(C)->Width));
    QItemSelection Selection;
    for (const auto& Item : FItems) {
        // Whole rows, from column 0 to the last, as the report style shows them.
        if (Item->Selected)
            Selection.select(I.Model->index(Item->FIndex, 0), I.Model->index(Item->FIndex, Columns - 1));
    }
    // ClearAndSelect replaces whatever the views held. Filling is still set, so the
    // selectionChanged handler returns at once.
    I.Tree->selectionModel()->select(Selection, QItemSelectionModel::ClearAndSelect);
    I.Filling = false;
    // The style is applied last, once the model is complete.
    I.ApplyStyle();
}

QList<QStandardItem*> TCustomListView::Impl::MakeRow(const TListItem& Item) const {
    const int Columns = std::max(1, View->ColumnCount());
    QList<QStandardItem*> Row;
    // Column 0 holds the caption and the system icon. SubItems fill the columns from 1 on, so
    // SubItems[0] goes in column 1.
    Row.push_back(new QStandardItem(SystemIcon(Item.ImageIndex), ToQString(Item.Caption)));
    for (int C = 1; C < Columns; ++C) {
        const auto Sub = static_cast<std::size_t>(C - 1);
        // A missing sub-item gives an empty cell; sub-items beyond the last column are not shown.
        auto* Cell = new QStandardItem(Sub < Item.SubItems.size() ? ToQString(Item.SubItems[Sub]) : QString());
        Cell->setTextAlignment(ToQtAlignment(View->Column(C)->Alignment));
        Row.push_back(Cell);
    }
    for (QStandardItem* Cell : Row)
        Cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return Row;
}

void TCustomListView::Impl::PutRow(const TListItem& Item) {
    const QList<QStandardItem*> Row = MakeRow(Item);
    // setItem replaces the cells of an existing row; the model takes the new cells.
    for (int C = 0; C < Row.size(); ++C)
        Model->setItem(Item.Index(), C, Row[C]);
}

// Must follow any reordering of FItems, because SyncSelection and Refresh find rows by FIndex.
void TCustomListView::Renumber() {
    for (std::size_t N = 0; N < FItems.size(); ++N)
        FItems[N]->FIndex = static_cast<int>(N);
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
    if (Value == FViewStyle)
        return;
    FViewStyle = Value;
    Refresh();
}

TListColumn* TCustomListView::AddColumn(const AnsiString& Caption, int Width, TAlignment Alignment) {
    auto Column = std::make_unique<TListColumn>();
    Column->Caption = Caption;
    Column->Width = Width;
    Column->Alignment = Alignment;
    Column->Index = ColumnCount();
    FColumns.push_back(std::move(Column));
    Refresh();
    return FColumns.back().get();
}

void TCustomListView::ClearColumns() {
    FColumns.clear();
    Refresh();
}

TListItem* TCustomListView::AddItem() {
    FItems.push_back(std::make_unique<TListItem>());
    TListItem* Item = FItems.back().get();
    // FIndex is the item's row in the model; a new item is the last row.
    Item->FIndex = ItemCount() - 1;
    // One row more, not the whole model again, unless an update is pending anyway.
    if (FUpdateCount > 0 || !FListImpl->Model)
        FDirty = true;
    else if (!FDirty)
        FListImpl->Model->appendRow(FListImpl->MakeRow(*Item));
    return Item;
}

void TCustomListView::ClearItems() {
    FItems.clear();
    Refresh();
}

void TCustomListView::BeginUpdate() {
    ++FUpdateCount;
}

void TCustomListView::EndUpdate() {
    // Extra EndUpdate calls are ignored. Only the outermost one refreshes, and only if something
    // changed in between.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FDirty)
        Refresh();
}

void TCustomListView::UpdateItem(TListItem* Item) {
    // Once dirty, single rows are not written, because the whole model will be built again.
    if (FUpdateCount > 0 || !FListImpl->Model || FDirty) {
        FDirty = true;
        return;
    }
    // Skips an item whose row is not yet in the model.
    if (Item && Item->Index() < FListImpl->Model->rowCount())
        FListImpl->PutRow(*Item);
}

void TCustomListView::CustomSort(const TLVCompare& Compare) {
    // Stable: items that compare equal keep their order. Compare returns a negative number when A
    // goes before B.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const auto& A, const auto& B) { return Compare(*A, *B) < 0; });
    Renumber();
    Refresh();
}

// The first selected item in item order, taken from the Selected flags that SyncSelection copies
// from the views.
TListItem* TCustomListView::Selected() const {
    for (const auto& Item : FItems) {
        if (Item->Selected)
            return Item.get();
    }
    return nullptr;
}

void TCustomListView::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    Refresh();
}

void TCustomListView::SetShowColumnHeaders(bool Value) {
    FShowColumnHeaders = Value;
    Refresh();
}

TListItem* TCustomListView::GetItemAt(int X, int Y) {
    QAbstractItemView* View = FListImpl->LaidOut();
    const QPoint At = View->viewport()->mapFrom(FListImpl->Stack, QPoint(X, Y));
    const QModelIndex Index = View->indexAt(At);
    // Null for empty space and for a row past the items.
    return Index.isValid() && Index.row() < ItemCount() ? Item(Index.row()) : nullptr;
}

TRect TCustomListView::ItemRect(const TListItem* Item) {
    QAbstractItemView* View = FListImpl->LaidOut();
    const QRect R = View->visualRect(FListImpl->Model->index(Item->Index(), 0));
    if (R.isEmpty())
        return {};
    // Mapped from viewport coordinates to the stack's, the control's client coordinates.
    const QPoint TopLeft = View->viewport()->mapTo(FListImpl->Stack, R.topLeft());
    return {TopLeft.x(), TopLeft.y(), TopLeft.x() + R.width(), TopLeft.y() + R.height()};
}

TRect TCustomListView::HeaderRect(int ColumnIndex) {
    HandleNeeded();
    QHeaderView* Header = FListImpl->Tree->header();
    // sectionViewportPosition follows horizontal scrolling, so the rectangle moves with the
    // header.
    const QPoint TopLeft = Header->mapTo(FListImpl->Stack, QPoint(Header->sectionViewportPosition(ColumnIndex), 0));
    return {TopLeft.x(), TopLeft.y(), TopLeft.x() + Header->sectionSize(ColumnIndex), TopLeft.y() + Header->height()};
}

void TCustomListView::ColClick(TListColumn* Column) {
    if (OnColumnClick && CanFire())
        OnColumnClick(this, Column);
}

void TCustomListView::DragAcceptFiles(bool Accept) {
    // Kept for a widget not yet made, and CreateWidget applies it.
    FAcceptFiles = Accept;
    if (FListImpl->Stack)
        FListImpl->Stack->setAcceptDrops(Accept);
}

namespace ListViewTesting {

bool DropFiles(TCustomListView& View, const std::vector<AnsiString>& Files, TPoint Point) {
    QWidget* Target = View.Widget();
    // With DragAcceptFiles off, no event is sent at all.
    if (!Target->acceptDrops())
        return false;
    auto* Data = new QMimeData;
    QList<QUrl> Urls;
    for (const AnsiString& File : Files)
        Urls.push_back(QUrl::fromLocalFile(QString::fromStdString(HostPath(File))));
    Data->setUrls(Urls);
    const QPointF At(Point.X, Point.Y);
    // Sent to the stack, whose event filter accepts the enter and handles the drop, as in a real
    // drag.
    QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    if (!Enter.isAccepted()) {
        delete Data;
        return false;
    }
    QDropEvent Drop(At, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Drop);
    // The events do not take Data, so it is deleted here after both of them.
    delete Data;
    return Drop.isAccepted();
}

} // namespace ListViewTesting
