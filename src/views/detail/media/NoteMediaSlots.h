#pragma once

#include "views/detail/DetailMediaSlots.h"
#include "views/detail/media/ScreenshotThumbnailView.h"

class AudioPlayerFactory;

// The media widgets for the detail pane's slots: the playback row, the source recordings of a
// combined note and the screenshot timeline. The factory and the desktop outlive the pane.
DetailMediaSlots makeNoteMediaSlots(AudioPlayerFactory *players, ScreenshotDesktop desktop);
