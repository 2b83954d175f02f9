#include "platform/linux/X11CompositorWatch.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/XcbReply.h"

#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace brevilox;

// The desktop session runs no compositor. A client of our own takes the compositor selection, as a
// compositing manager does when it starts, and lets it go by closing its window, as one does when
// it stops: the watch follows both.
TEST(X11CompositorWatchDesktopTest, FollowsTheOwnerOfTheCompositorSelection)
{
    X11EventSource source;
    ASSERT_TRUE(source.isValid());
    X11CompositorWatch watch(source);
    EXPECT_FALSE(watch.isCompositing());
    QList<bool> changes;
    QObject::connect(&watch, &CompositorWatch::compositingChanged, [&changes](bool compositing) { changes << compositing; });

    int screenNumber = 0;
    xcb_connection_t *compositor = xcb_connect(nullptr, &screenNumber);
    ASSERT_FALSE(xcb_connection_has_error(compositor));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(compositor)).data;
    const xcb_window_t owner = xcb_generate_id(compositor);
    xcb_create_window(compositor, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const xcb_atom_t selection = internAtom(compositor, name.constData());
    xcb_set_selection_owner(compositor, owner, selection, XCB_CURRENT_TIME);
    xcb_flush(compositor);

    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isCompositing(); }, 5000));
    EXPECT_EQ(changes, QList<bool>{true});

    xcb_destroy_window(compositor, owner);
    xcb_flush(compositor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.isCompositing(); }, 5000));
    EXPECT_EQ(changes, (QList<bool>{true, false}));

    // A second watch made while a compositor runs starts from that state.
    const xcb_window_t again = xcb_generate_id(compositor);
    xcb_create_window(compositor, XCB_COPY_FROM_PARENT, again, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(compositor, again, selection, XCB_CURRENT_TIME);
    XcbReply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(compositor, xcb_get_input_focus(compositor), nullptr));
    X11CompositorWatch later(source);
    EXPECT_TRUE(later.isCompositing());
    xcb_disconnect(compositor); // the client going away ends its ownership too
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.isCompositing(); }, 5000));
}
