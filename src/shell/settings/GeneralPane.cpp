/*
 * Builds the General settings tab as four framed sections and keeps them in step with
 * GeneralSettingsModel and the language manager. Clicks and menu choices call into the model. The
 * model's changed signal and the language signal run refresh, which rewrites every text,
 * visibility and check state, refills the language menu and then installs or removes an
 * application-wide event filter to match the recording state. While that filter is installed, key
 * presses are translated by KeyTranslator and offered to the model first. Showing the pane rereads
 * the launch state; hiding it, or focus moving to another window, ends recording with the old
 * hotkey restored.
 */
#include "shell/settings/GeneralPane.h"

#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "design/BXColor.h"
#include "platform/KeyTranslator.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/ShortcutFormatter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace brevilox {

namespace {

// The 13 px demi-bold section title; it is created empty, and refresh fills in its text.
QLabel *header(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Callout lines: 12 px, wrapping, in the secondary text colour or red for errors.
QLabel *callout(QWidget *parent, bool isError)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette; // only the roles set here; the rest from the window
    // From the window's own colours: built before it joins the window, the label still carries
    // the desktop's palette, whose text is light on a dark desktop.
    QColor secondary = BXColor::textPrimary().light();
    // The secondary colour is the primary text colour at 60 % opacity.
    secondary.setAlphaF(0.6);
    palette.setColor(QPalette::WindowText, isError ? BXColor::errorRed().light() : secondary);
    label->setPalette(palette);
    return label;
}

// The title is added before the frame so it sits above it; the frame has no parent until addWidget
// reparents it to the pane. The caller puts its own layout on the returned frame.
QFrame *section(QVBoxLayout *outer, QLabel *title)
{
    outer->addWidget(title);
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame);
    return frame;
}

} // namespace

GeneralPane::GeneralPane(GeneralSettingsModel &model, LanguageManager &languages, UserDefaultsManager &defaults,
                         const KeyTranslator &keys, QWidget *parent)
    : QWidget(parent), m_model(model), m_languages(languages), m_defaults(defaults), m_keys(keys)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(6);

    m_shortcutHeader = header(this);
    auto *shortcutBox = new QVBoxLayout(section(outer, m_shortcutHeader));
    auto *recorderRow = new QHBoxLayout;
    // Created with this pane as parent; adding them to a layout on a frame reparents them to that
    // frame.
    m_shortcutLabel = new QLabel(this);
    m_reset = new QPushButton(this);
    m_recorder = new QPushButton(this);
    m_recorder->setObjectName(QStringLiteral("shortcutRecorder"));
    m_recorder->setMinimumWidth(120);
    recorderRow->addWidget(m_shortcutLabel);
    recorderRow->addStretch();
    recorderRow->addWidget(m_reset);
    recorderRow->addSpacing(8);
    recorderRow->addWidget(m_recorder);
    shortcutBox->addLayout(recorderRow);
    m_hint = callout(this, false);
    m_shortcutError = callout(this, true);
    shortcutBox->addWidget(m_hint);
    shortcutBox->addWidget(m_shortcutError);

    m_selectionHeader = header(this);
    auto *selectionBox = new QVBoxLayout(section(outer, m_selectionHeader));
    m_selectionIcon = new QCheckBox(this);
    m_selectionNote = callout(this, false);
    selectionBox->addWidget(m_selectionIcon);
    selectionBox->addWidget(m_selectionNote);

    m_startupHeader = header(this);
    auto *startupBox = new QVBoxLayout(section(outer, m_startupHeader));
    m_launchAtLogin = new QCheckBox(this);
    m_launchError = callout(this, true);
    startupBox->addWidget(m_launchAtLogin);
    startupBox->addWidget(m_launchError);

    m_languageHeader = header(this);
    auto *languageRow = new QHBoxLayout(section(outer, m_languageHeader));
    m_languageLabel = new QLabel(this);
    m_language = new QComboBox(this);
    languageRow->addWidget(m_languageLabel);
    languageRow->addStretch();
    languageRow->addWidget(m_language);
    outer->addStretch();

    connect(m_recorder, &QPushButton::clicked, this, [this] {
        if (m_model.isRecording()) {
            m_model.stopRecording(true); // a second press cancels
        } else {
            m_model.startRecording();
        }
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model.resetShortcut(); });
    // clicked fires only on user interaction, so the setChecked calls in refresh do not echo back
    // into the model.
    connect(m_selectionIcon, &QCheckBox::clicked, this, [this](bool on) { m_model.setShowsSelectionIcon(on); });
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool on) { m_model.setLaunchAtLogin(on); });
    // activated also fires only for user choices; the system-default entry carries an empty
    // string, which becomes nullopt, meaning no preferred language.
    connect(m_language, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QString code = m_language->itemData(index).toString();
        m_languages.setLanguage(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });
    connect(&m_model, &GeneralSettingsModel::changed, this, &GeneralPane::refresh);
    connect(&m_languages, &LanguageManager::effectiveLanguageChanged, this, &GeneralPane::refresh);
    // Focus changes anywhere in the application are watched so that a recording can end when this
    // window loses focus.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &GeneralPane::onFocusWindowChanged);
    // Fills every text and state before the first show.
    refresh();
}

GeneralPane::~GeneralPane()
{
    // The filter sits on the application object, which outlives the pane, so it is removed if
    // still installed.
    if (m_capturing) {
        qApp->removeEventFilter(this);
    }
}

void GeneralPane::endRecording()
{
    m_model.stopRecording(true);
}

// Every text is fetched again through localized on each call, so a language change shows up on the
// next refresh.
void GeneralPane::refresh()
{
    const bool recording = m_model.isRecording();
    m_shortcutHeader->setText(localized(QStringLiteral("mac.settings.section.shortcut")));
    m_shortcutLabel->setText(localized(QStringLiteral("mac.settings.shortcut.label")));
    m_reset->setText(localized(QStringLiteral("mac.settings.shortcut.reset")));
    // Reset is hidden while recording and when the shortcut already equals the default.
    m_reset->setVisible(!recording && !m_model.isDefaultShortcut());
    m_recorder->setText(recording ? localized(QStringLiteral("mac.settings.shortcut.recording"))
                                  : ShortcutFormatter::readableText(m_model.shortcut().display));
    m_hint->setText(localized(QStringLiteral("mac.settings.shortcut.hint")));
    m_hint->setVisible(recording);
    m_shortcutError->setText(m_model.shortcutError().value_or(QString()));
    // The error line is shown only while the model holds an error; an empty optional clears both
    // its text and its visibility.
    m_shortcutError->setVisible(m_model.shortcutError().has_value());

    m_selectionHeader->setText(localized(QStringLiteral("mac.settings.section.selection")));
    m_selectionIcon->setText(localized(QStringLiteral("mac.settings.selectionIcon")));
    m_selectionIcon->setChecked(m_model.showsSelectionIcon());
    m_selectionNote->setText(localized(QStringLiteral("mac.settings.selectionIcon.note")));

    m_startupHeader->setText(localized(QStringLiteral("mac.settings.section.startup")));
    m_launchAtLogin->setText(localized(QStringLiteral("mac.settings.launchAtLogin")));
    m_launchAtLogin->setChecked(m_model.launchAtLogin());
    m_launchError->setText(m_model.launchError().value_or(QString()));
    m_launchError->setVisible(m_model.launchError().has_value());

    m_languageHeader->setText(localized(QStringLiteral("mac.settings.section.language")));
    m_languageLabel->setText(localized(QStringLiteral("mac.settings.language")));
    fillLanguages();
    // Runs last so the key filter follows the recording state just drawn.
    updateKeyCapture();
}

void GeneralPane::fillLanguages()
{
    // Blocks the combo's own signals while it is cleared and refilled, so rebuilding does not
    // count as a selection.
    const QSignalBlocker blocker(m_language);
    m_language->clear();
    m_language->addItem(localized(QStringLiteral("language.systemDefault")), QString());
    for (const LanguageManager::Language &language : m_languages.availableLanguages()) {
        m_language->addItem(language.autonym, language.code);
    }
    const int index = m_language->findData(m_defaults.preferredLanguage().value_or(QString()));
    // A stored code missing from the list gives findData -1 and selects entry 0; for example, code
    // "xx" falls back to the system default. No stored language looks up the empty string, which
    // also finds entry 0.
    m_language->setCurrentIndex(index < 0 ? 0 : index);
}

void GeneralPane::updateKeyCapture()
{
    const bool wanted = m_model.isRecording();
    // m_capturing mirrors whether the filter is installed, so it is installed at most once and
    // removed only when present.
    if (wanted == m_capturing) {
        return;
    }
    m_capturing = wanted;
    if (wanted) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool GeneralPane::eventFilter(QObject *watched, QEvent *event)
{
    // Non-widget targets are passed on, so each key press is handled once, at its widget, rather
    // than again at the window object that forwards it.
    if (!m_capturing || !watched->isWidgetType()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted here, the key press goes to its widget (and to us) instead of a shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // While recording, the model takes every key (true stops the event here); a false result
        // lets the press reach its widget as usual.
        return m_model.handleKey(m_keys.translate(static_cast<const QKeyEvent &>(*event)));
    }
    return QWidget::eventFilter(watched, event);
}

void GeneralPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The switch shows the login item's state at the moment the pane appears, not its state at
    // construction.
    m_model.refreshLaunchState();
}

void GeneralPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding while recording cancels it and restores the previous hotkey.
    endRecording();
}

void GeneralPane::onFocusWindowChanged()
{
    if (!m_model.isRecording()) {
        return;
    }
    // Before the window has a native handle, own is null and nothing is ended; a null focus window
    // counts as another window taking focus.
    const QWindow *own = window()->windowHandle();
    const QWindow *focus = QGuiApplication::focusWindow();
    // Recording needs our window in front: once another window (ours or another client's) takes
    // the focus, key presses no longer reach the recorder.
    if (own && focus != own) {
        endRecording();
    }
}

} // namespace brevilox
