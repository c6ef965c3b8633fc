// The menu of request topics: one grey bar with an icon and a text per entry, groups that
// open the next level, a back arrow, and the confirmation question for a chosen topic.
#include "app/fonts.h"
#include "app/form1.h"
#include "service/icon_cache.h"
#include "service/work_meter.h"

#include <QApplication>
#include <QImageReader>

namespace {

const QString MenuHeading = QStringLiteral("Que concerne votre demande ?");
const QString BackToTopHint = QStringLiteral("Revenir à l'accueil");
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
// readable picture of at most MaxIconSide pixels a side shows as an empty square.
QPixmap iconPicture(const QString& path, qreal ratio) {
    QImageReader reader(path, "png");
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

void TForm1::BringToFront(QWidget* control) {
    control->raise();
    // Native controls stay above every image, label and shape.
    for (QWidget* native : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2)})
        native->raise();
}

void TForm1::BuildCompetenceMenu() {
    showMenuTitle(CompChooseLabel, MenuHeading, false);
    CompChooseLabel->show();
    for (int i = 0; i < Competences.size(); ++i) {
        TCompetenceItem& item = Competences[i];
        item.BackShape = new TShape(this);
        item.BackShape->BrushColor = QColor(215, 215, 215);
        item.BackShape->PenColor = QColor();
        item.BackShape->setGeometry(60, rowTop(i), 330, 30);
        item.BackShape->hide();
        item.CaptionLabel = new TLabel(this);
        item.CaptionLabel->setFont(PixelFont(Face::Verdana, 13));
        item.CaptionLabel->setFontColor(Qt::black);
        item.CaptionLabel->move(140, rowTop(i) + 8);
        item.CaptionLabel->setCaption(item.Title);
        item.CaptionLabel->hide();
        item.IconImage = new TImage(this);
        item.IconImage->setGeometry(105, rowTop(i), IconWidth, IconHeight);
        item.IconImage->Stretch = true;
        item.IconImage->Smooth = true;
        // Decoded when first painted: the icons of closed groups are not shown yet.
        item.IconImage->setPicture(
            [path = ConfigDirUtf8 + item.IconFile, ratio = devicePixelRatioF()] {
                return iconPicture(path, ratio);
            });
        item.IconImage->setCursor(Qt::PointingHandCursor);
        item.IconImage->Tag = i;
        item.IconImage->OnClick = [this](QObject* s) { OnCompetenceClick(s); };
        item.IconImage->OnMouseEnter = [this](QObject* s) { OnCompetenceEnter(s); };
        item.IconImage->OnMouseLeave = [this](QObject* s) { OnCompetenceLeave(s); };
        item.IconImage->hide();
        item.IconImage->repaint();
    }
    int row = 0;
    for (int i = 0; i < Competences.size(); ++i)
        if (Competences[i].ParentIndex == -1)
            ShowCompetenceRow(i, row++);
    animateIcons();
}

// Shows entry `index` in menu row `row`; its icon and its text both react to the pointer.
void TForm1::ShowCompetenceRow(int index, int row) {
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

void TForm1::HideCompetence(const TCompetenceItem& item) {
    if (item.BackShape)
        item.BackShape->hide();
    if (item.IconImage)
        item.IconImage->hide();
    if (item.CaptionLabel)
        item.CaptionLabel->hide();
}

// The controls of a list that is replaced or forgotten: hidden at once, and deleted once
// the events under way are over (a click on one of them may be running its handler).
void TForm1::ReleaseCompetenceControls() {
    for (TCompetenceItem& item : Competences) {
        HideCompetence(item);
        for (QWidget* control :
             std::initializer_list<QWidget*>{item.BackShape, item.IconImage, item.CaptionLabel})
            if (control)
                control->deleteLater();
        item.BackShape = nullptr;
        item.IconImage = nullptr;
        item.CaptionLabel = nullptr;
    }
}

void TForm1::OnCompetenceClick(QObject* Sender) {
    const int idx = TagOf(Sender);
    if (idx == -2)
        return;
    // An index from an older or malformed list leads back to the top rather than nowhere.
    const bool entry = idx >= 0 && idx < Competences.size();
    if (entry) {
        const TCompetenceItem& chosen = Competences[idx];
        const int back = chosen.Level == 0 ? -1 : MenuPath[chosen.Level - 1];
        const bool backKnown = back >= 0 && back < Competences.size();
        BackComp->Tag = backKnown ? back : -1;
        BackComp->setToolTip(backKnown ? QStringLiteral("Revenir au menu \"") +
                                             Competences[back].Title + '"'
                                       : BackToTopHint);
        BackComp->show();
        SelectedCompetence = chosen.Code;
        MenuTitle = chosen.Title;
        MenuPath[chosen.Level] = idx;
    } else {
        BackComp->hide();
        SelectedCompetence.clear();
        MenuTitle = MenuHeading;
    }
    int row = 0;
    for (int i = 0; i < Competences.size(); ++i) {
        if (Competences[i].ParentIndex == (entry ? idx : -1))
            ShowCompetenceRow(i, row++);
        else
            HideCompetence(Competences[i]);
    }
    showMenuTitle(CompChooseLabel, MenuTitle, !SelectedCompetence.isEmpty());
    if (!SelectedCompetence.isEmpty()) {
        MessageText = QStringLiteral("Vous allez être recontacté par un conseiller Orvane\nau "
                                     "numéro suivant : \n\n") +
                      PhoneNumber + QStringLiteral("\n\nSouhaitez-vous lancer le rappel ?");
        MessageLabel->setCaption(MessageText);
        MessageLabel->show();
        BringToFront(MessageLabel);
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
