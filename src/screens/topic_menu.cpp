// The menu of request topics: one grey bar with an icon and a text per entry, groups that
// open the next level, a back arrow, and the confirmation question for a chosen topic.
#include "controls/fonts.h"
#include "controls/screen_focus.h"
#include "service/callback/icon_cache.h"
#include "service/callback/menu_navigation.h"
#include "service/work_meter.h"
#include "window/form1.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString Heading = QString::fromUtf8(kestal::MenuHeading);
const QColor Grey(128, 128, 128);
const QColor Red(255, 0, 0);
constexpr int IconWidth = 33;
constexpr int IconHeight = 30;

int rowTop(int row) {
    return 120 + 30 * row;
}

// The tag of the control that sent an event; -2 (no entry) for anything else.
int TagOf(QObject* sender) {
    const auto* control = dynamic_cast<ControlEvents*>(sender);
    return control ? control->Tag : -2;
}

// A cached icon, decoded straight at the size the menu shows it. A file that is not a
// whole, readable picture of at most MaxIconSide pixels a side shows as an empty square.
QPixmap iconPicture(const std::string& path, qreal ratio) {
    const std::string cached = kestal::cachedIcon(path);
    if (cached.empty())
        return {};
    QByteArray bytes = QByteArray::fromStdString(cached);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > int(kestal::MaxIconSide) ||
        size.height() > int(kestal::MaxIconSide))
        return {};
    reader.setScaledSize((QSizeF(IconWidth, IconHeight) * ratio).toSize());
    QPixmap picture = QPixmap::fromImage(reader.read());
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// The title of the menu level: grey while navigating, red and bold for a chosen topic.
void showMenuTitle(TLabel* label, const QString& caption, bool chosen) {
    QFont font = label->font();
    font.setBold(chosen);
    label->setFont(font);
    label->setFontColor(chosen ? Red : Grey);
    label->setCaption(caption);
}

} // namespace

void TForm1::bringToFront(QWidget* control) {
    control->raise();
    // Native controls stay above every image, label and shape.
    for (QWidget* native : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2)})
        native->raise();
}

void TForm1::BuildCompetenceMenu() {
    showMenuTitle(CompChooseLabel, Heading, false);
    CompChooseLabel->show();
    for (int i = 0; i < Competences.size(); ++i) {
        TCompetenceItem& item = Competences[i];
        item.BackShape = new TShape(this);
        item.BackShape->BrushColor = QColor(215, 215, 215);
        item.BackShape->PenColor = QColor();
        item.BackShape->setGeometry(60, rowTop(i), 330, 30);
        item.BackShape->hide();
        item.CaptionLabel = new TLabel(this);
        item.CaptionLabel->setFont(pixelFont(Face::Verdana, 13));
        item.CaptionLabel->setFontColor(Qt::black);
        item.CaptionLabel->move(140, rowTop(i) + 8);
        item.CaptionLabel->setCaption(item.Title);
        item.CaptionLabel->hide();
        item.IconImage = new TImage(this);
        item.IconImage->setGeometry(105, rowTop(i), IconWidth, IconHeight);
        item.IconImage->Stretch = true;
        item.IconImage->Smooth = true;
        // Decoded when first painted: the icons of closed groups are not shown yet. Without a
        // settings folder there is no cache to show them from.
        item.IconImage->setPicture([folder = configDirPath_, file = item.IconFile.toStdString(),
                                    ratio = devicePixelRatioF()] {
            return folder.empty() ? QPixmap() : iconPicture(folder + file, ratio);
        });
        item.IconImage->setCursor(Qt::PointingHandCursor);
        item.IconImage->Tag = i;
        item.IconImage->OnClick = [this](QObject* s) { OnCompetenceClick(s); };
        item.IconImage->OnMouseEnter = [this](QObject* s) { OnCompetenceEnter(s); };
        item.IconImage->OnMouseLeave = [this](QObject* s) { OnCompetenceLeave(s); };
        item.IconImage->hide();
        item.IconImage->repaint();
    }
    arrangeCompetenceRows();
    const std::vector<std::int32_t> top = kestal::moveInMenu(menuPlaces(), MenuPath, -1).rows;
    for (std::size_t row = 0; row < top.size(); ++row)
        showCompetenceRow(top[row], int(row));
    animateIcons();
}

// Shows entry `index` in menu row `row`; its icon and its text both react to the pointer.
void TForm1::showCompetenceRow(int index, int row) {
    TCompetenceItem& item = Competences[index];
    item.IconImage->move(105, rowTop(row));
    item.IconImage->show();
    item.BackShape->move(60, rowTop(row));
    item.BackShape->show();
    TLabel* text = item.CaptionLabel;
    text->Tag = index;
    text->move(140, rowTop(row) + 8);
    text->setCursor(Qt::PointingHandCursor);
    text->OnClick = [this](QObject* s) { OnCompetenceClick(s); };
    text->OnMouseEnter = [this](QObject* s) { OnCompetenceEnter(s); };
    text->OnMouseLeave = [this](QObject* s) { OnCompetenceLeave(s); };
    text->show();
}

void TForm1::hideCompetence(const TCompetenceItem& item) {
    if (item.BackShape)
        item.BackShape->hide();
    if (item.IconImage)
        item.IconImage->hide();
    if (item.CaptionLabel)
        item.CaptionLabel->hide();
}

// The controls of a list that is replaced or forgotten: hidden at once, and deleted once
// the events under way are over (a click on one of them may be running its handler).
void TForm1::releaseCompetenceControls() {
    for (TCompetenceItem& item : Competences) {
        hideCompetence(item);
        for (QWidget* control :
             std::initializer_list<QWidget*>{item.BackShape, item.IconImage, item.CaptionLabel})
            if (control)
                control->deleteLater();
        item.BackShape = nullptr;
        item.IconImage = nullptr;
        item.CaptionLabel = nullptr;
    }
}

// Where each entry hangs, for the menu's navigation.
std::vector<kestal::MenuPlace> TForm1::menuPlaces() const {
    std::vector<kestal::MenuPlace> places;
    places.reserve(std::size_t(Competences.size()));
    for (const TCompetenceItem& item : Competences)
        places.push_back({item.ParentIndex, item.Level});
    return places;
}

void TForm1::OnCompetenceClick(QObject* Sender) {
    const int idx = TagOf(Sender);
    if (idx == -2)
        return;
    const kestal::MenuMove move = kestal::moveInMenu(menuPlaces(), MenuPath, idx);
    if (move.opened >= 0) {
        const TCompetenceItem& chosen = Competences[move.opened];
        const bool toTop = move.backTarget < 0;
        BackComp->Tag = move.backTarget;
        const QString hint = QString::fromStdString(kestal::backArrowHint(
            toTop, toTop ? std::string() : Competences[move.backTarget].Title.toStdString()));
        BackComp->setToolTip(hint);
        // Named with its hint, so that screen readers are told when it changes.
        BackComp->setAccessibleName(hint);
        BackComp->show();
        SelectedCompetence = chosen.Code;
        MenuTitle = chosen.Title;
    } else {
        BackComp->hide();
        SelectedCompetence.clear();
        MenuTitle = Heading;
    }
    MenuPath = move.path;
    showCompetenceRows(move.rows);
    showMenuTitle(CompChooseLabel, MenuTitle, !SelectedCompetence.isEmpty());
    if (!SelectedCompetence.isEmpty()) {
        MessageText = QString::fromStdString(kestal::confirmationText(PhoneNumber.toStdString()));
        MessageLabel->setCaption(MessageText);
        MessageLabel->show();
        bringToFront(MessageLabel);
        MessageLabel->setFontColor(Qt::black);
        imgNonMerciButton->show();
        imgRappelezMoiButton->show();
    } else {
        MessageLabel->hide();
        imgNonMerciButton->hide();
        imgRappelezMoiButton->hide();
    }
    animateIcons();
}

// Shows `rows` in that order from the top; every other entry is hidden.
void TForm1::showCompetenceRows(const std::vector<std::int32_t>& rows) {
    std::vector<bool> shown(std::size_t(Competences.size()), false);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        showCompetenceRow(rows[row], int(row));
        shown[std::size_t(rows[row])] = true;
    }
    for (int i = 0; i < Competences.size(); ++i)
        if (!shown[std::size_t(i)])
            hideCompetence(Competences[i]);
}

void TForm1::OnCompetenceEnter(QObject* Sender) {
    const int idx = TagOf(Sender);
    if (idx < 0 || idx >= Competences.size())
        return;
    Competences[idx].CaptionLabel->setFontColor(Qt::white);
    Competences[idx].CaptionLabel->setBackgroundColor(Red);
}

void TForm1::OnCompetenceLeave(QObject* Sender) {
    const int idx = TagOf(Sender);
    if (idx < 0 || idx >= Competences.size())
        return;
    Competences[idx].CaptionLabel->setFontColor(Qt::black);
    Competences[idx].CaptionLabel->setBackgroundColor(QColor());
}

// The icons grow from nothing to their width; a click meanwhile is handled at once.
// The icons are taken afresh at every step: a list built meanwhile replaces Competences.
void TForm1::animateIcons() {
    const kestal::MeasuredWork measured(kestal::Work::Animation);
    for (int w = 0; w <= IconWidth; ++w) {
        QVector<TImage*> icons;
        icons.reserve(Competences.size());
        for (const TCompetenceItem& item : Competences)
            icons.push_back(item.IconImage);
        for (TImage* icon : icons) {
            icon->resize(w, icon->height());
            icon->repaint();
        }
        QApplication::processEvents();
    }
}

// Rows made at run time would lie above the fields made with the window; native controls
// stay on top. Each row is one stop of Tab, after the back arrow and in list order, so in
// the order the rows are shown at any level; its icon hands the focus to its text.
void TForm1::arrangeCompetenceRows() {
    for (QWidget* native :
         std::initializer_list<QWidget*>{Edit1, Edit2, Memo1, ReturnStrings, GetSALTButton, Button1,
                                         Button2, Button3, UpdateCheckButton})
        native->raise();
    QWidget* previous = BackComp;
    for (const TCompetenceItem& item : Competences) {
        item.CaptionLabel->setActivatable();
        item.IconImage->setAccessibleName(item.Title);
        item.IconImage->setFocusProxy(item.CaptionLabel);
        setTabOrder(previous, item.CaptionLabel);
        screenFocus_->watch(item.CaptionLabel);
        previous = item.CaptionLabel;
    }
}
