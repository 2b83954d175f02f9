#pragma once

// What the benchmarks share: how a figure is read from the samples, the machine's load beside it,
// and the keycodes of the keys they press with XTest.
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace brevilox::bench {

// The nearest-rank percentile: the smallest sample with at least the fraction `p` (0 to 1) of the
// samples at or below it, i.e. the ceil(p * n)-th smallest; p = 0 gives the minimum, p = 0.5 the
// lower median when n is even. Always one of the samples, never an interpolation between two;
// 0 when there are none.
template<typename Values>
double percentile(const Values &values, double p)
{
    std::vector<double> sorted(values.begin(), values.end());
    if (sorted.empty()) {
        return 0;
    }
    std::sort(sorted.begin(), sorted.end());
    // The small allowance keeps a product such as 0.95 * 20 from rounding up past its whole rank.
    const double rank = std::ceil(p * double(sorted.size()) - 1e-9);
    const auto index = static_cast<size_t>(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[index];
}

// The machine's load average over the last minute, printed beside the figures so that a run on a
// busy machine shows as one; -1 when the system does not tell.
inline double loadAverage()
{
    double load = -1;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

// The first keycode that gives `keysym` in the server's keyboard mapping; 0 when none does.
inline xcb_keycode_t keycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (reply) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i) {
            if (syms[i] == keysym) {
                found = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
        }
    }
    free(reply);
    return found;
}

} // namespace brevilox::bench
