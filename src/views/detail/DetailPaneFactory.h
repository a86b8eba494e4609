#pragma once

#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowView.h"

// The main window's detail pane as the application wires it: a pane over the application's
// state, with the note's media in its slots (none: the pane without media widgets).
inline MainWindowView::DetailPaneFactory detailPaneFactory(AppState &appState,
                                                           const DetailMediaSlots &media = {})
{
    return {
        [&appState, media](QWidget *parent) { return new VellicotDetailPane(appState, media, parent); },
        [](QWidget *pane, const std::optional<Note> &note) {
            static_cast<VellicotDetailPane *>(pane)->setNote(note);
        },
    };
}
