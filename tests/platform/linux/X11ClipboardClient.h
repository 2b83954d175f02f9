#pragma once

// Another X client for desktop tests, on a connection of its own: it owns the CLIPBOARD with
// content a test gives it (or owns it and never answers, like a hung application), reads the
// CLIPBOARD as any application would, and can play a clipboard manager that reads every new
// content at once. Everything runs on the test's thread, so waiting for it keeps Qt's event loop
// (and with it our own clipboard owner) running: it answers as soon as its connection has
// something to read, as a real application does, and a timer catches what arrived while a round
// trip of its own was waiting (the connection had read it already) and drives the manager's look
// at the owner.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSocketNotifier>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace brevilox::test {

class X11ClipboardClient : public QObject {
public:
    using Content = QList<QPair<QByteArray, QByteArray>>; // target name -> data, in offer order

    X11ClipboardClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_property = atom("_TEST_CLIPBOARD_CLIENT");
        xcb_flush(m_connection);
        QObject::connect(&m_pump, &QTimer::timeout, this, [this] { pump(); });
        m_pump.start(2);
        m_readable = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        QObject::connect(m_readable, &QSocketNotifier::activated, this, [this] { pump(); });
    }
    ~X11ClipboardClient() override { xcb_disconnect(m_connection); }

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t window() const { return m_window; }

    xcb_atom_t atom(const QByteArray &name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }
    QByteArray atomName(xcb_atom_t a)
    {
        auto *reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, a), nullptr);
        const QByteArray name = reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
        free(reply);
        return name;
    }

    // Takes the CLIPBOARD with `content`; with `answer` false it never answers a request.
    bool own(Content content, bool answer = true)
    {
        m_content = std::move(content);
        m_answer = answer;
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        return owner() == m_window;
    }
    xcb_window_t owner()
    {
        auto *reply = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return result;
    }
    int requestsSeen = 0;

    // Reads the CLIPBOARD as `target`; absent when refused or not answered in time.
    std::optional<QByteArray> read(const QByteArray &target, int timeoutMs = 3000)
    {
        m_reply.reset();
        m_replied = false;
        xcb_convert_selection(m_connection, m_window, m_clipboard, atom(target), m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        if (!QTest::qWaitFor([this] { return m_replied; }, timeoutMs)) {
            return std::nullopt;
        }
        return m_reply;
    }
    QList<QByteArray> targets()
    {
        QList<QByteArray> names;
        const std::optional<QByteArray> data = read("TARGETS");
        for (qsizetype i = 0; data && i + 4 <= data->size(); i += 4) {
            xcb_atom_t a = 0;
            std::memcpy(&a, data->constData() + i, 4);
            names << atomName(a);
        }
        return names;
    }

    // A slow owner: requests for `target` wait unanswered until stopHolding(); then, before it
    // answers the next request for that target, it refuses the waiting ones, in order.
    void holdRequestsFor(const QByteArray &target) { m_holdTarget = target; }
    void stopHolding() { m_holdTarget.clear(); }

    // As a clipboard manager: reads TARGETS and UTF8_STRING of every new owner's content at once.
    void manage() { m_managing = true; }
    QList<QByteArray> managerReads; // the UTF8_STRING content of each read

private:
    void pump()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            handle(event);
            free(event);
        }
        if (m_managing) {
            const xcb_window_t current = owner();
            if (current != m_lastOwner) {
                m_lastOwner = current;
                if (current != XCB_WINDOW_NONE && current != m_window) {
                    xcb_convert_selection(m_connection, m_window, m_clipboard, m_targets, atom("_TEST_MANAGER_T"),
                                          XCB_CURRENT_TIME);
                    xcb_convert_selection(m_connection, m_window, m_clipboard, atom("UTF8_STRING"),
                                          atom("_TEST_MANAGER_U"), XCB_CURRENT_TIME);
                }
            }
            while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
                handle(event);
                free(event);
            }
        }
        xcb_flush(m_connection);
    }

    QByteArray takeProperty(xcb_atom_t property)
    {
        auto *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
        QByteArray data;
        if (reply) {
            data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        }
        free(reply);
        return data;
    }

    void handle(xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            ++requestsSeen;
            if (!m_answer) {
                return;
            }
            const QByteArray requested = atomName(request->target);
            if (!m_holdTarget.isEmpty() && requested == m_holdTarget) {
                m_held.append(*request);
                return;
            }
            for (qsizetype i = 0; i < m_held.size();) {
                if (m_held[i].target == request->target) {
                    xcb_selection_notify_event_t refusal{};
                    refusal.response_type = XCB_SELECTION_NOTIFY;
                    refusal.time = m_held[i].time;
                    refusal.requestor = m_held[i].requestor;
                    refusal.selection = m_held[i].selection;
                    refusal.target = m_held[i].target;
                    refusal.property = XCB_ATOM_NONE;
                    xcb_send_event(m_connection, 0, m_held[i].requestor, 0, reinterpret_cast<const char *>(&refusal));
                    m_held.removeAt(i);
                } else {
                    ++i;
                }
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = XCB_ATOM_NONE;
            if (request->target == m_targets) {
                QList<xcb_atom_t> atoms{m_targets};
                for (const auto &[name, data] : m_content) {
                    atoms << atom(name);
                }
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
                notify.property = request->property;
            } else {
                const QByteArray name = atomName(request->target);
                for (const auto &[offered, data] : m_content) {
                    if (offered == name) {
                        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                            request->target, 8, uint32_t(data.size()), data.constData());
                        notify.property = request->property;
                    }
                }
            }
            xcb_send_event(m_connection, 0, request->requestor, 0, reinterpret_cast<const char *>(&notify));
        } else if (type == XCB_SELECTION_NOTIFY) {
            auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
            if (notify->property == m_property) {
                m_reply = takeProperty(m_property);
                m_replied = true;
            } else if (notify->property == XCB_ATOM_NONE && !m_managing) {
                m_reply.reset();
                m_replied = true;
            } else if (notify->property != XCB_ATOM_NONE && notify->target == atom("UTF8_STRING")) {
                managerReads << takeProperty(notify->property);
            } else if (notify->property != XCB_ATOM_NONE) {
                takeProperty(notify->property);
            }
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targets = 0;
    xcb_atom_t m_property = 0;
    QTimer m_pump;
    QSocketNotifier *m_readable = nullptr;
    Content m_content;
    bool m_answer = true;
    QByteArray m_holdTarget;
    QList<xcb_selection_request_event_t> m_held;
    std::optional<QByteArray> m_reply;
    bool m_replied = false;
    bool m_managing = false;
    xcb_window_t m_lastOwner = XCB_WINDOW_NONE;
};

} // namespace brevilox::test
