#pragma once

#include "model/Note.h"

#include <QFlags>
#include <QtGlobal>

#include <array>
#include <cstddef>

// The parts of a note that an edit writes, each written and put back whole: the text goes with
// its rich text, the category with its custom category and its source.
enum class NotePart { title = 0x1, text = 0x2, category = 0x4 };
Q_DECLARE_FLAGS(NoteParts, NotePart)
Q_DECLARE_OPERATORS_FOR_FLAGS(NoteParts)

// Who set each part of a note last in this run, by part: the number an open edit writes under
// (NoteStore::newWriter), 0 for any other write. Told apart by write, not by value: a category
// picked again elsewhere is that pick's, even though it is the value an edit wrote.
using NotePartWriters = std::array<quint64, 3>;

namespace noteparts {

inline constexpr std::array<NotePart, 3> all{NotePart::title, NotePart::text, NotePart::category};

std::size_t index(NotePart part);
bool same(const Note &a, const Note &b, NotePart part);
void copy(Note &to, const Note &from, NotePart part);
// The writers once a write has turned `before` into `after`: each part it names, and each
// part whose value it changed, is the writer's from now on.
NotePartWriters written(NotePartWriters writers, const Note &before, const Note &after, NoteParts sets,
                        quint64 writer);

} // namespace noteparts
