#pragma once

#include <QObject>

#include <type_traits>

// A property setter of a QObject: stores value and emits the change signal (with the new
// value when the signal takes one) only when the value differs, so listeners never hear of a
// change that did not happen. Returns whether it changed.
template<typename Object, typename Member, typename... SignalArgs>
bool assignAndNotify(Object *object, Member &member, const std::type_identity_t<Member> &value,
                     void (Object::*changed)(SignalArgs...))
{
    if (member == value)
        return false;
    member = value;
    if constexpr (sizeof...(SignalArgs) == 0)
        Q_EMIT(object->*changed)();
    else
        Q_EMIT(object->*changed)(member);
    return true;
}
