#include "platform/linux/AtspiAccessibility.h"

#include "core/Completion.h"
#include "platform/linux/AtspiThread.h"
#include "platform/linux/SelectionReplacement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <atspi/atspi.h>

#include <vector>

namespace brevilox {

namespace {

const QString statusService = QStringLiteral("org.a11y.Bus");
const QString statusPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");

const QString secureTextField = QStringLiteral("AXSecureTextField");
const QString selectedTextAttribute = QStringLiteral("AXSelectedText");
const QString valueAttribute = QStringLiteral("AXValue");

// The character AT-SPI puts in an object's text where a child object sits.
constexpr char32_t embeddedObjectCharacter = 0xFFFC;

// Bounds of the focus walk: a misbehaving tree must not keep the thread busy.
constexpr int maxApplications = 64;
constexpr int maxWindows = 32;
constexpr int maxChildren = 256;
constexpr int maxWalkedObjects = 3000;

// One element of another application. The AT-SPI reference is taken and dropped on the AT-SPI
// thread only; the messaging time-out may be set from any thread.
class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiAccessible *adopted) : handle(adopted) {}
    ~AtspiElement() override
    {
        AtspiAccessible *reference = handle;
        AtspiThread::instance().post([reference] { g_object_unref(reference); });
    }

    AtspiAccessible *const handle;
    std::atomic<int> timeoutMs{static_cast<int>(AtspiAccessibility::defaultTimeout.count())};
};

AtspiElement *atspiElement(const AccessibleElementPtr &element)
{
    return dynamic_cast<AtspiElement *>(element.get());
}

// Owns one GObject reference.
template<typename T>
class GRef {
public:
    explicit GRef(T *adopted = nullptr) : m_object(adopted) {}
    ~GRef()
    {
        if (m_object) {
            g_object_unref(m_object);
        }
    }
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    T *release() { return std::exchange(m_object, nullptr); }
    void reset(T *adopted)
    {
        if (m_object) {
            g_object_unref(m_object);
        }
        m_object = adopted;
    }

private:
    T *m_object;
};

// Owns a GError and answers whether one was set.
class Error {
public:
    ~Error()
    {
        if (m_error) {
            g_error_free(m_error);
        }
    }
    GError **out()
    {
        if (m_error) {
            g_error_free(m_error);
            m_error = nullptr;
        }
        return &m_error;
    }
    explicit operator bool() const { return m_error != nullptr; }

private:
    GError *m_error = nullptr;
};

std::optional<QString> takeString(gchar *text)
{
    if (!text) {
        return std::nullopt;
    }
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    GRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

// The state as the application reports it now, not as libatspi cached it.
bool hasFreshState(AtspiAccessible *accessible, AtspiStateType state)
{
    atspi_accessible_clear_cache(accessible);
    return hasState(accessible, state);
}

// Every message of the current job waits at most this long.
void useTimeout(std::chrono::milliseconds timeout)
{
    atspi_set_timeout(static_cast<gint>(timeout.count()), 0);
}

AtspiAccessible *useElement(const AccessibleElementPtr &element)
{
    AtspiElement *e = atspiElement(element);
    if (!e) {
        return nullptr;
    }
    atspi_set_timeout(e->timeoutMs.load(), 0);
    return e->handle;
}

QString roleName(AtspiAccessible *accessible)
{
    Error error;
    const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error) {
        return {};
    }
    const auto multiLine = [accessible] { return hasState(accessible, ATSPI_STATE_MULTI_LINE); };
    switch (role) {
    case ATSPI_ROLE_PASSWORD_TEXT:
        return secureTextField;
    case ATSPI_ROLE_TEXT: // Qt's line edits and text edits alike; only the latter say multi-line
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_AUTOCOMPLETE:
    case ATSPI_ROLE_SPIN_BUTTON:
        return multiLine() ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
    case ATSPI_ROLE_TERMINAL:
        return QStringLiteral("AXTextArea");
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
        return QStringLiteral("AXWebArea");
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_CAPTION:
        return hasState(accessible, ATSPI_STATE_EDITABLE) ? QStringLiteral("AXTextArea") : QStringLiteral("AXStaticText");
    case ATSPI_ROLE_COMBO_BOX:
        return QStringLiteral("AXComboBox");
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_LINK:
        return QStringLiteral("AXLink");
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return QStringLiteral("AXList");
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE:
        return QStringLiteral("AXTable");
    case ATSPI_ROLE_MENU_ITEM:
        return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_IMAGE:
        return QStringLiteral("AXImage");
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return QStringLiteral("AXWindow");
    case ATSPI_ROLE_APPLICATION:
        return QStringLiteral("AXApplication");
    default:
        return QStringLiteral("AXUnknown");
    }
}

std::optional<QString> subroleName(AtspiAccessible *accessible)
{
    Error error;
    const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error) {
        return std::nullopt;
    }
    if (role == ATSPI_ROLE_PASSWORD_TEXT) {
        return secureTextField;
    }
    if (role == ATSPI_ROLE_TERMINAL) {
        return QStringLiteral("AXTerminal");
    }
    return std::nullopt;
}

// The first selection of a text object as [start, end), or the caret as an empty range.
struct TextSelection {
    int start = 0;
    int end = 0;
    int count = 0; // how many separate selections the object reports
};

std::optional<TextSelection> textSelection(AtspiText *text)
{
    Error error;
    const gint count = atspi_text_get_n_selections(text, error.out());
    if (error) {
        return std::nullopt;
    }
    if (count <= 0) {
        const gint caret = atspi_text_get_caret_offset(text, error.out());
        if (error || caret < 0) {
            return std::nullopt;
        }
        return TextSelection{caret, caret, 0};
    }
    AtspiRange *range = atspi_text_get_selection(text, 0, error.out());
    if (error || !range) {
        g_free(range);
        return std::nullopt;
    }
    TextSelection selection{std::min(range->start_offset, range->end_offset),
                            std::max(range->start_offset, range->end_offset), count};
    g_free(range);
    if (selection.start < 0) {
        return std::nullopt;
    }
    return selection;
}

// Whether a neighbouring object carries on the selection across the shared edge: the selection
// then spans several objects, and this object's text holds only a piece of it.
bool neighbourContinuesSelection(AtspiAccessible *accessible, int offset)
{
    Error error;
    GRef<AtspiAccessible> parent(atspi_accessible_get_parent(accessible, error.out()));
    const gint index = atspi_accessible_get_index_in_parent(accessible, error.out());
    if (!parent || index < 0) {
        return false;
    }
    GRef<AtspiAccessible> neighbour(atspi_accessible_get_child_at_index(parent.get(), index + offset, error.out()));
    if (!neighbour) {
        return false;
    }
    GRef<AtspiText> text(atspi_accessible_get_text_iface(neighbour.get()));
    if (!text) {
        return false;
    }
    const std::optional<TextSelection> selection = textSelection(text.get());
    if (!selection || selection->start == selection->end) {
        return false;
    }
    if (offset > 0) {
        return selection->start == 0;
    }
    const gint characters = atspi_text_get_character_count(text.get(), error.out());
    return !error && selection->end == characters;
}

// The selected text, "" when nothing is selected, absent when it cannot be read or is only a
// piece of a selection that spans several objects (the caller then falls back to copying).
std::optional<QString> selectedText(AtspiAccessible *accessible)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    const std::optional<TextSelection> selection = textSelection(text.get());
    if (!selection) {
        return std::nullopt;
    }
    if (selection->start == selection->end) {
        return QString();
    }
    if (selection->count > 1) {
        return std::nullopt;
    }
    Error error;
    const std::optional<QString> selected =
        takeString(atspi_text_get_text(text.get(), selection->start, selection->end, error.out()));
    if (error || !selected || selected->toUcs4().contains(embeddedObjectCharacter)) {
        return std::nullopt;
    }
    // A single-line field is its own world; in a document, look at the neighbours across the edges
    // the selection touches.
    if (roleName(accessible) != QLatin1String("AXTextField")) {
        const gint characters = atspi_text_get_character_count(text.get(), error.out());
        if ((selection->start == 0 && neighbourContinuesSelection(accessible, -1)) ||
            (!error && selection->end == characters && neighbourContinuesSelection(accessible, +1))) {
            return std::nullopt;
        }
    }
    return selected;
}

std::optional<QString> wholeText(AtspiAccessible *accessible)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        return std::nullopt;
    }
    Error error;
    std::optional<QString> value = takeString(atspi_text_get_text(text.get(), 0, -1, error.out()));
    if (error) {
        return std::nullopt;
    }
    return value;
}

bool isEditable(AtspiAccessible *accessible)
{
    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    return editable && hasState(accessible, ATSPI_STATE_EDITABLE) && !hasState(accessible, ATSPI_STATE_READ_ONLY);
}

// "AXEditableAncestor": any value when an ancestor (within a few levels) is editable, so that text
// inside rich editors counts as editable too.
std::optional<QString> editableAncestor(AtspiAccessible *accessible)
{
    constexpr int kMaxLevels = 16;
    Error error;
    GRef<AtspiAccessible> current(atspi_accessible_get_parent(accessible, error.out()));
    for (int level = 0; current && !error && level < kMaxLevels; ++level) {
        if (hasState(current.get(), ATSPI_STATE_EDITABLE) && !hasState(current.get(), ATSPI_STATE_READ_ONLY)) {
            return QStringLiteral("editable");
        }
        current.reset(atspi_accessible_get_parent(current.get(), error.out()));
    }
    return std::nullopt;
}

std::optional<QRectF> rect(AtspiRect *r)
{
    if (!r) {
        return std::nullopt;
    }
    std::optional<QRectF> result;
    if (r->width >= 0 && r->height >= 0 && !(r->x == -1 && r->y == -1 && r->width == -1 && r->height == -1)) {
        result = QRectF(r->x, r->y, r->width, r->height);
    }
    g_free(r);
    return result;
}

// Depth-first through the visible part of a window for the object with state FOCUSED.
AtspiAccessible *focusedWithin(AtspiAccessible *window, const QElapsedTimer &clock)
{
    std::vector<AtspiAccessible *> stack{static_cast<AtspiAccessible *>(g_object_ref(window))};
    AtspiAccessible *found = nullptr;
    int walked = 0;
    while (!stack.empty() && !found) {
        GRef<AtspiAccessible> node(stack.back());
        stack.pop_back();
        if (++walked > maxWalkedObjects || clock.elapsed() > AtspiAccessibility::walkBudget.count()) {
            break;
        }
        GRef<AtspiStateSet> states(atspi_accessible_get_state_set(node.get()));
        if (!states) {
            continue;
        }
        if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
            found = node.release();
            break;
        }
        // Hidden subtrees cannot hold the focus; lists that manage their descendants can have
        // thousands of transient children.
        if ((node.get() != window && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING)) ||
            atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS)) {
            continue;
        }
        Error error;
        const gint children = std::min(atspi_accessible_get_child_count(node.get(), error.out()), maxChildren);
        for (gint i = children - 1; i >= 0; --i) {
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node.get(), i, error.out())) {
                stack.push_back(child);
            }
        }
    }
    for (AtspiAccessible *left : stack) {
        g_object_unref(left);
    }
    return found;
}

// The focused object: the one focus events reported last, while it still says it has the focus;
// otherwise a bounded walk desktop → application → active window → focused object.
AtspiAccessible *findFocused()
{
    AtspiThread &thread = AtspiThread::instance();
    if (!thread.isConnected()) {
        return nullptr;
    }
    useTimeout(AtspiAccessibility::walkMessageTimeout);
    if (AtspiAccessible *tracked = thread.trackedFocus(); tracked && hasFreshState(tracked, ATSPI_STATE_FOCUSED)) {
        return static_cast<AtspiAccessible *>(g_object_ref(tracked));
    }

    QElapsedTimer clock;
    clock.start();
    GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) {
        return nullptr;
    }
    Error error;
    const gint applications = std::min(atspi_accessible_get_child_count(desktop.get(), error.out()), maxApplications);
    for (gint a = 0; a < applications && clock.elapsed() < AtspiAccessibility::walkBudget.count(); ++a) {
        GRef<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), a, error.out()));
        if (!application) {
            continue;
        }
        const gint windows = std::min(atspi_accessible_get_child_count(application.get(), error.out()), maxWindows);
        for (gint w = 0; w < windows && clock.elapsed() < AtspiAccessibility::walkBudget.count(); ++w) {
            GRef<AtspiAccessible> window(atspi_accessible_get_child_at_index(application.get(), w, error.out()));
            if (window && hasFreshState(window.get(), ATSPI_STATE_ACTIVE)) {
                if (AtspiAccessible *focused = focusedWithin(window.get(), clock)) {
                    return focused;
                }
            }
        }
    }
    return nullptr;
}

// Qt departs from AT-SPI's units: its offsets and the length argument of an insert count UTF-16
// units, where the protocol (and GTK through ATK) count characters and the insert length in UTF-8
// bytes. Qt cuts or pads inserted text to the length given, so the wrong unit appends NULs.
bool countsUtf16(AtspiAccessible *accessible)
{
    // The toolkit is a property of the application object (Qt answers nowhere else).
    Error error;
    GRef<AtspiAccessible> application(atspi_accessible_get_application(accessible, error.out()));
    const std::optional<QString> toolkit =
        application ? takeString(atspi_accessible_get_toolkit_name(application.get(), error.out())) : std::nullopt;
    return toolkit && toolkit->startsWith(QLatin1String("Qt"), Qt::CaseInsensitive);
}

bool replaceSelection(AtspiAccessible *accessible, const QString &replacement, const std::optional<QString> &expected)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    if (!text || !editable || !isEditable(accessible)) {
        return false;
    }
    const std::optional<TextSelection> selection = textSelection(text.get());
    if (!selection || selection->count > 1) {
        return false;
    }
    const bool utf16 = countsUtf16(accessible);
    // Without a selection, the write goes in at the caret (as typing would).
    SelectionReplacement::Operations operations{
        [&](int start, int end) -> std::optional<QString> {
            Error error;
            std::optional<QString> piece = takeString(atspi_text_get_text(text.get(), start, end, error.out()));
            return error ? std::nullopt : piece;
        },
        [&](int position, const QString &inserted) {
            const QByteArray utf8 = inserted.toUtf8();
            const auto length = static_cast<gint>(utf16 ? inserted.size() : utf8.size());
            Error error;
            return atspi_editable_text_insert_text(editable.get(), position, utf8.constData(), length, error.out()) &&
                   !error;
        },
        [&](int start, int end) {
            Error error;
            return atspi_editable_text_delete_text(editable.get(), start, end, error.out()) && !error;
        },
    };
    if (utf16) {
        operations.length = [](const QString &t) { return static_cast<int>(t.size()); };
    }
    const std::optional<int> caret =
        SelectionReplacement::replace(operations, selection->start, selection->end, expected, replacement);
    if (!caret) {
        return false;
    }
    // The selection is gone; leave the caret after the new text, as typing it would.
    Error error;
    atspi_text_set_caret_offset(text.get(), *caret, error.out());
    return true;
}

std::function<std::optional<QRectF>()> rangeExtentsJob(AccessibleElementPtr element, TextRange range)
{
    return [element, range]() -> std::optional<QRectF> {
        AtspiAccessible *accessible = useElement(element);
        if (!accessible || range.location < 0 || range.length < 0) {
            return std::nullopt;
        }
        GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
        if (!text) {
            return std::nullopt;
        }
        Error error;
        AtspiRect *r = atspi_text_get_range_extents(text.get(), static_cast<gint>(range.location),
                                                    static_cast<gint>(range.location + range.length),
                                                    ATSPI_COORD_TYPE_SCREEN, error.out());
        if (error) {
            g_free(r);
            return std::nullopt;
        }
        return rect(r);
    };
}

std::function<std::optional<QRectF>()> extentsJob(AccessibleElementPtr element)
{
    return [element]() -> std::optional<QRectF> {
        AtspiAccessible *accessible = useElement(element);
        if (!accessible) {
            return std::nullopt;
        }
        GRef<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
        if (!component) {
            return std::nullopt;
        }
        Error error;
        AtspiRect *r = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, error.out());
        if (error) {
            g_free(r);
            return std::nullopt;
        }
        return rect(r);
    };
}

} // namespace

AtspiAccessibility::AtspiAccessibility(QObject *parent) : QObject(parent)
{
    AtspiThread::instance(); // connect to the accessibility bus early, off this thread

    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(statusService, statusPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(onStatusPropertiesChanged(QString, QVariantMap, QStringList)));
    // The one synchronous read: the answer is needed before the first question, and the bus
    // launcher is part of the session, not another application.
    QDBusMessage get = QDBusMessage::createMethodCall(statusService, statusPath, propertiesInterface, QStringLiteral("Get"));
    get << statusInterface << enabledProperty;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    m_trusted = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted() const
{
    refreshTrust();
    return m_trusted;
}

void AtspiAccessibility::refreshTrust() const
{
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    QDBusMessage get = QDBusMessage::createMethodCall(statusService, statusPath, propertiesInterface, QStringLiteral("Get"));
    get << statusInterface << enabledProperty;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, 2000),
                                                const_cast<AtspiAccessibility *>(this));
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isValid()) {
            m_trusted = reply.value().variant().toBool();
        }
        m_refreshing = false;
        watcher->deleteLater();
    });
}

void AtspiAccessibility::onStatusPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                   const QStringList &invalidated)
{
    if (interface != statusInterface) {
        return;
    }
    if (changed.contains(enabledProperty)) {
        m_trusted = changed.value(enabledProperty).toBool();
    } else if (invalidated.contains(enabledProperty)) {
        refreshTrust();
    }
}

void AtspiAccessibility::requestTrust()
{
    // Switches the session's accessibility on: running Qt applications then register themselves.
    QDBusMessage set = QDBusMessage::createMethodCall(statusService, statusPath, propertiesInterface, QStringLiteral("Set"));
    set << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(set, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        refreshTrust();
        watcher->deleteLater();
    });
}

namespace {

template<typename T>
QCoro::Task<T> awaitCompletion(Completion<T> done)
{
    T result = co_await done;
    co_return result;
}

} // namespace

template<typename T>
QCoro::Task<T> AtspiAccessibility::onAtspiThread(std::function<T()> job)
{
    // Not a coroutine itself, so that no lambda captures a coroutine parameter (GCC 12 gets those
    // wrong). The answer comes back through the application object's thread (the UI thread), which
    // outlives every task; `this` may be gone by then, and nothing after the await touches it.
    Completion<T> done;
    // Guarded: a job still running while the application object goes away at exit posts nowhere.
    QPointer<QCoreApplication> home = QCoreApplication::instance();
    AtspiThread::instance().post([job = std::move(job), done, home] {
        auto result = std::make_shared<T>(job());
        if (home) {
            QMetaObject::invokeMethod(home.data(), [done, result] { done.complete(std::move(*result)); },
                                      Qt::QueuedConnection);
        }
    });
    return awaitCompletion(done);
}

QCoro::Task<bool> AtspiAccessibility::setManualAccessibility(qint32)
{
    // AT-SPI has no switch that makes one application build its tree, so there is nothing to ask
    // and nothing accepted. (Walking the desktop to tell whether the process registered would cost
    // every capture a round of messages, up to a time-out per hung application, for an answer
    // nobody uses.)
    co_return false;
}

QCoro::Task<AccessibleElementPtr> AtspiAccessibility::focusedElement()
{
    return onAtspiThread<AccessibleElementPtr>([]() -> AccessibleElementPtr {
        AtspiAccessible *focused = findFocused();
        if (!focused) {
            return {};
        }
        return std::make_shared<AtspiElement>(focused);
    });
}

QCoro::Task<std::optional<qint32>> AtspiAccessibility::processId(AccessibleElementPtr element)
{
    return onAtspiThread<std::optional<qint32>>([element]() -> std::optional<qint32> {
        AtspiAccessible *accessible = useElement(element);
        if (!accessible) {
            return std::nullopt;
        }
        Error error;
        const guint pid = atspi_accessible_get_process_id(accessible, error.out());
        if (error || pid == 0) {
            return std::nullopt;
        }
        return static_cast<qint32>(pid);
    });
}

QCoro::Task<std::optional<QString>> AtspiAccessibility::stringAttribute(AccessibleElementPtr element, QString attribute)
{
    return onAtspiThread<std::optional<QString>>([element, attribute]() -> std::optional<QString> {
        AtspiAccessible *accessible = useElement(element);
        if (!accessible) {
            return std::nullopt;
        }
        if (attribute == QLatin1String("AXRole")) {
            QString role = roleName(accessible);
            return role.isEmpty() ? std::nullopt : std::optional<QString>(role);
        }
        if (attribute == QLatin1String("AXSubrole")) {
            return subroleName(accessible);
        }
        if (attribute == selectedTextAttribute) {
            return selectedText(accessible);
        }
        if (attribute == valueAttribute) {
            return wholeText(accessible);
        }
        if (attribute == QLatin1String("AXEditableAncestor")) {
            return editableAncestor(accessible);
        }
        if (attribute == QLatin1String("AXTitle")) {
            Error error;
            std::optional<QString> name = takeString(atspi_accessible_get_name(accessible, error.out()));
            return error ? std::nullopt : name;
        }
        return std::nullopt;
    });
}

QCoro::Task<std::optional<TextRange>> AtspiAccessibility::selectedRange(AccessibleElementPtr element)
{
    return onAtspiThread<std::optional<TextRange>>([element]() -> std::optional<TextRange> {
        AtspiAccessible *accessible = useElement(element);
        if (!accessible) {
            return std::nullopt;
        }
        GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
        if (!text) {
            return std::nullopt;
        }
        const std::optional<TextSelection> selection = textSelection(text.get());
        if (!selection) {
            return std::nullopt;
        }
        return TextRange{selection->start, selection->end - selection->start};
    });
}

QCoro::Task<bool> AtspiAccessibility::isAttributeSettable(AccessibleElementPtr element, QString attribute)
{
    return onAtspiThread<bool>([element, attribute] {
        AtspiAccessible *accessible = useElement(element);
        return accessible && (attribute == selectedTextAttribute || attribute == valueAttribute) &&
               isEditable(accessible);
    });
}

QCoro::Task<bool> AtspiAccessibility::setSelectedText(AccessibleElementPtr element, QString text,
                                                      std::optional<QString> expectedSelection)
{
    return onAtspiThread<bool>([element, text, expectedSelection] {
        AtspiAccessible *accessible = useElement(element);
        return accessible && replaceSelection(accessible, text, expectedSelection);
    });
}

void AtspiAccessibility::setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout)
{
    if (AtspiElement *e = atspiElement(element)) {
        e->timeoutMs = static_cast<int>(timeout.count());
    }
}

QCoro::Task<std::optional<QRectF>> AtspiAccessibility::boundsForRange(AccessibleElementPtr element, TextRange range)
{
    // The job is built outside the coroutine: GCC 12 miscompiles lambdas that capture a
    // coroutine's parameters.
    const std::optional<QRectF> devicePixels =
        co_await onAtspiThread<std::optional<QRectF>>(rangeExtentsJob(std::move(element), range));
    if (!devicePixels) {
        co_return std::nullopt;
    }
    co_return toLogical(*devicePixels);
}

QCoro::Task<std::optional<QRectF>> AtspiAccessibility::frame(AccessibleElementPtr element)
{
    const std::optional<QRectF> devicePixels = co_await onAtspiThread<std::optional<QRectF>>(extentsJob(std::move(element)));
    if (!devicePixels) {
        co_return std::nullopt;
    }
    co_return toLogical(*devicePixels);
}

QRectF AtspiAccessibility::toLogical(const QRectF &devicePixels)
{
    const QPointF origin = devicePixels.topLeft();
    for (QScreen *screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRectF geometry = screen->geometry();
        const QRectF native(geometry.topLeft(), geometry.size() * ratio);
        if (native.contains(origin) && ratio > 0) {
            return QRectF(geometry.topLeft() + (origin - geometry.topLeft()) / ratio, devicePixels.size() / ratio);
        }
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    const qreal ratio = primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1.0;
    return QRectF(origin / ratio, devicePixels.size() / ratio);
}

} // namespace brevilox
