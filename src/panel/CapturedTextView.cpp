/*
 * Builds the command screen's content from the view model: a label naming where the text came
 * from, a read-only copy of the captured text inside a panel text box, and a hint naming the
 * selected command. Both the captured-text and the selection signals call refresh, which rewrites
 * all three parts each time. The first refresh after construction or reset sets the text as a
 * fresh editor would (resetText); later refreshes only set it (setText), so a selection the user
 * made in the text survives.
 */
#include "panel/CapturedTextView.h"

#include "core/i18n/Localization.h"
#include "design/BXEmojiText.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTextBox.h"
#include "panel/PanelTextEdit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brevilox {

CapturedTextView::CapturedTextView(PanelViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_label(new QLabel(this)), m_text(new PanelTextEdit),
      m_hint(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    styleText(m_label, 12, QFont::DemiBold, BXColor::textSecondary());
    layout->addWidget(m_label);

    auto *box = new PanelTextBox(this);
    // The text can be selected and copied by mouse or keyboard, but not edited.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With the viewport painting no background of its own, the box's background shows behind the
    // text.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->document()->setDocumentMargin(12);
    styleText(m_text, 14, QFont::Normal, BXColor::textPrimary());
    box->addLayer(m_text);
    layout->addWidget(box, 1);

    styleText(m_hint, 12, QFont::Normal, BXColor::textSecondary()); // grey is too faint to be read
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    connect(&m_viewModel, &PanelViewModel::capturedChanged, this, &CapturedTextView::refresh);
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &CapturedTextView::refresh);
    // Fills the view from the model at once instead of waiting for a signal; this first call also
    // sets m_shown.
    refresh();
}

QString CapturedTextView::labelText() const
{
    return m_label->text();
}

QString CapturedTextView::capturedText() const
{
    return m_text->text();
}

QString CapturedTextView::hintText() const
{
    // Read back through BXEmojiText, the same helper that refresh uses to set the hint.
    return BXEmojiText::labelText(m_hint);
}

void CapturedTextView::reset()
{
    // Clearing the mark makes the next refresh take the resetText branch: cursor at the start, no
    // selection, nothing left from the last showing.
    m_shown = false;
    refresh();
}

void CapturedTextView::refresh()
{
    const std::optional<CapturedText> &captured = m_viewModel.captured();
    // Only a clipboard source gives the "reply to" label; no capture at all, or any other source,
    // gives "selected".
    const bool reply = captured && captured->source == CapturedText::Source::Clipboard;
    m_label->setText(localized(reply ? QStringLiteral("mac.panel.captured.replyTo")
                                     : QStringLiteral("mac.panel.captured.selected")));

    // With nothing captured the text area is emptied.
    const QString text = captured ? captured->text : QString();
    // Only a new text is set again, so a selection the user made survives other changes.
    if (!m_shown) {
        m_shown = true;
        m_text->resetText(text);
    } else {
        m_text->setText(text);
    }

    const CommandSelectionModel &selection = m_viewModel.selection();
    // Without a selected command the title is empty and is still formatted into the hint.
    const QString title = selection.selectedCommand() ? selection.displayTitle(*selection.selectedCommand()) : QString();
    BXEmojiText::setLabelText(m_hint, localizedFormat(QStringLiteral("mac.panel.hint.run"), title));
}

} // namespace brevilox
