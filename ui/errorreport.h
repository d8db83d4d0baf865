#pragma once

#include "ui/prompts.h"
#include "tools/converterror.h"

#include <exception>

namespace qeromux {

// The general error report: runs a handler and shows any error it throws in an
// error box; the handler stops there and the program goes on. No exception
// ever reaches Qt's event loop.
template<typename Handler>
void runGuarded(Prompts &prompts, QWidget *owner, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const ConvertError &e) {
        prompts.error(owner, e.message());
    } catch (const std::exception &e) {
        prompts.error(owner, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        prompts.error(owner, QStringLiteral("Unknown error"));
    }
}

} // namespace qeromux
