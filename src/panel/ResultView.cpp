/*
 * Builds the result screen and keeps it in step with the view model: each signal about the answer,
 * loading, error, apply message or selection runs refresh(), which redraws the title, answer,
 * overlays and button states. An edit in the editor sets m_answerEdited and hands the view model a
 * reader of the editor's text, so refresh() stops overwriting the editor until the view model no
 * longer reports an edited result. Apply runs as a detached coroutine queued after the click. The
 * destructor copies an edited answer back into the view model before the editor goes.
 */
#include "panel/ResultView.h"

#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "panel/AnswerEditor.h"
#include "panel/PanelAlertLabel.h"
#include "panel/LoadingPlaceholderView.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"
#include "panel/PanelTextBox.h"
#include "design/BXButton.h"
#include "design/BXEmojiText.h"
#include "design/BXImageLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <typeinfo>

namespace brevilox {
namespace {

// Runs the view model's apply with nobody awaiting it. The guarded pointer makes it return at once
// if the view model was deleted before the queued call ran.
QCoro::Task<> applyDetached(QPointer<PanelViewModel> viewModel)
{
    if (!viewModel) {
        co_return;
    }
    try {
        co_await viewModel->applyResult();
    } catch (const std::exception &error) {
        // The view model reports a failed apply itself; nothing escapes a detached task.
        qCWarning(lcPanel) << "apply: failed with" << typeid(error).name();
    }
}

// The shortcut fires anywhere in owner's window, not only when owner has focus. Owner also parents
// the shortcut and is the connection's context, so both go away with it.
void addShortcut(QWidget *owner, const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, owner, std::move(action));
}

} // namespace

// Retake calls run(true) on the view model directly, while Apply goes through startApply() so the
// click returns before the apply begins.
ResultView::ResultView(PanelViewModel &viewModel, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_viewModelAlive(&viewModel), m_title(new QLabel(this)),
      m_copy(new PanelIconButton(QStringLiteral("ic_copy2"), QSizeF(16, 16), this)), m_editor(new AnswerEditor),
      m_placeholder(new LoadingPlaceholderView), m_error(new QWidget), m_errorIcon(new QLabel(m_error)),
      m_errorText(new QLabel(m_error)), m_applyMessage(new PanelAlertLabel(this)),
      m_retake(new BXButton(scheduler, BXButtonContent{localized(QStringLiteral("Retake")),
                                                       [this] { m_viewModel.run(true); }, {}},
                            BXButtonType::Neutral, this)),
      m_apply(new BXButton(scheduler, BXButtonContent{localized(QStringLiteral("Apply")), [this] { startApply(); }, {}},
                           BXButtonType::Primary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    styleText(m_title, 14, QFont::DemiBold, BXColor::textPrimary());
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_copy->setPadding(QMarginsF(4, 4, 4, 4)); // the focus ring goes round the icon, not over it
    m_copy->setToolTip(localized(QStringLiteral("mac.panel.copy.help")));
    m_copy->setAccessibleName(m_copy->toolTip());
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_viewModel.copyResult(); });
    header->addWidget(m_copy, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    auto *box = new PanelTextBox(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->document()->setDocumentMargin(12);
    styleText(m_editor, 14, QFont::Normal, BXColor::textPrimary());
    // The view model reads the edited answer when it uses it (copy, apply, a run), not per key.
    connect(m_editor, &AnswerEditor::answerEdited, this, [this, editor = QPointer<AnswerEditor>(m_editor)] {
        // Marks the editor as the answer's source, so refresh() leaves its text alone from now on.
        m_answerEdited = true;
        // The view model gets a reader rather than a string. The guarded pointer makes that reader
        // return an empty string once the editor has been deleted.
        m_viewModel.setEditedResultText([editor] { return editor ? editor->answer() : QString(); });
    });
    box->addLayer(m_editor);
    // The placeholder lies over the editor in the same box, and refresh() shows exactly one of the
    // two.
    box->addLayer(m_placeholder, Qt::AlignTop);

    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(16, 16, 16, 16);
    errorLayout->setSpacing(6);
    errorLayout->addStretch(1);
    const QImage warning = BXImageLibrary::renderTemplate(BXImageLibrary::symbol(QStringLiteral("exclamationmark.triangle")),
                                                        QSizeF(20, 20), panelColor(BXColor::textSecondary()),
                                                        devicePixelRatioF());
    m_errorIcon->setPixmap(QPixmap::fromImage(warning));
    m_errorIcon->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(m_errorIcon);
    // Why the run failed is text the user must read: not the faint grey (2.3:1 on the box's white).
    styleText(m_errorText, 11, QFont::Normal, BXColor::textSecondary());
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText);
    errorLayout->addStretch(1);
    // The error overlay lets clicks pass through to the layers beneath it.
    m_error->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addLayer(m_error);
    layout->addWidget(box, 1);

    styleText(m_applyMessage, 12, QFont::Medium, BXColor::textSecondary());
    m_applyMessage->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_applyMessage);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    for (BXButton *button : {m_retake, m_apply}) {
        button->setTextStyle(BXTextStyle::BodyM);
        button->setTextWeight(BXTextWeight::Medium);
        button->setShouldFillFullWidth(true);
        buttons->addWidget(button, 1);
    }
    m_retake->setLeadingContent(BXButtonIcon::named(QStringLiteral("ic_again")));
    m_apply->setLeadingContent(BXButtonIcon::named(QStringLiteral("ic_checkmark")));
    layout->addLayout(buttons);

    // A disabled copy button takes its shortcut with it; Retake and Apply always answer theirs.
    addShortcut(m_copy, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { m_copy->click(); });
    addShortcut(m_retake, QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_retake->click(); });
    addShortcut(m_apply, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { m_apply->click(); });
    // Both the main Return key and the keypad's Enter trigger Apply.
    addShortcut(m_apply, QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { m_apply->click(); });

    connect(&m_viewModel, &PanelViewModel::resultTextChanged, this, &ResultView::refresh);
    connect(&m_viewModel, &PanelViewModel::isLoadingChanged, this, &ResultView::refresh);
    connect(&m_viewModel, &PanelViewModel::errorMessageChanged, this, &ResultView::refresh);
    connect(&m_viewModel, &PanelViewModel::applyMessageChanged, this, &ResultView::refresh);
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &ResultView::refresh);
    // Sets the initial state before any signal has arrived.
    refresh();
}

ResultView::~ResultView()
{
    // The view model reads an edited answer from this editor: from now on it keeps its own copy.
    if (m_answerEdited && m_viewModelAlive && m_viewModelAlive->isResultTextEdited()) {
        // Disconnecting first stops setResultText() from emitting into refresh() on this
        // half-destroyed view.
        disconnect(m_viewModelAlive, nullptr, this, nullptr);
        // The view model now holds the answer as plain text and no longer relies on the reader
        // tied to this editor.
        m_viewModelAlive->setResultText(m_editor->answer());
    }
}

QString ResultView::titleText() const
{
    return BXEmojiText::labelText(m_title);
}

QString ResultView::errorText() const
{
    return m_errorText->text();
}

void ResultView::startApply()
{
    // A new task on the UI thread, after this click has returned.
    QPointer<PanelViewModel> viewModel(&m_viewModel);
    // Only the guarded pointer is captured, so applyDetached() checks again whether the view model
    // still exists when the queued call runs.
    QMetaObject::invokeMethod(
        &m_viewModel, [viewModel] { applyDetached(viewModel); }, Qt::QueuedConnection);
}

void ResultView::reset()
{
    // Unlike refresh(), this always replaces the editor's text with the view model's, even when
    // the user had edited it.
    m_editor->resetAnswer(m_viewModel.resultText());
    refresh();
}

void ResultView::refresh()
{
    const CommandSelectionModel &selection = m_viewModel.selection();
    // commandTitle stays empty when no command is selected; the title then uses the plain "result"
    // string instead of the format.
    const QString commandTitle = selection.selectedCommand() ? selection.selectedCommand()->displayTitle() : QString();
    // Each language places the command's title in its own words for "result".
    BXEmojiText::setLabelText(m_title, selection.selectedCommand()
                                           ? localizedFormat(QStringLiteral("mac.panel.result.title"), commandTitle)
                                           : localized(QStringLiteral("result")));

    // The user's own edit is in the editor already; reading it here would cost a key its share.
    m_answerEdited = m_answerEdited && m_viewModel.isResultTextEdited();
    const bool loading = m_viewModel.isLoading();
    // Starts from the editor's own text, which is what counts while the user's edit is the answer.
    bool empty = m_editor->isTextEmpty();
    // Only when the editor is not the source is the view model's text copied in, and emptiness is
    // then judged from that text. For example, if the user deletes the whole answer, empty is true
    // and Copy and Apply turn off.
    if (!m_answerEdited) {
        const QString text = m_viewModel.resultText();
        empty = text.isEmpty();
        m_editor->setAnswer(text);
    }

    // Copy is really disabled and greyed when there is no text to copy.
    m_copy->setEnabled(!empty);
    m_copy->setTint(panelColor(empty ? BXColor::grey() : BXColor::textSecondary()));

    // While loading, the editor is hidden and disabled, and the sweeping placeholder takes its
    // place.
    m_editor->setEnabled(!loading);
    m_editor->setVisible(!loading);
    m_placeholder->setVisible(loading);

    // An absent error hides the overlay. A present one shows it, even if its text is empty.
    const std::optional<QString> error = m_viewModel.errorMessage();
    m_errorText->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    const std::optional<QString> applyMessage = m_viewModel.applyMessage();
    // An absent apply message passes an empty string to the label.
    m_applyMessage->setMessage(applyMessage.value_or(QString()));

    // Retake looks disabled only while loading; Apply also looks disabled when there is no answer.
    m_retake->setIsDisabled(loading);
    m_apply->setIsDisabled(empty || loading);
}

} // namespace brevilox
