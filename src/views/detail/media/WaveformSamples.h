#pragma once

#include <QList>
#include <QString>

// Bar heights of an audio file's waveform: the peak of each of `bucketCount` equal runs of
// frames (a last shorter run takes the remainder), over all channels, divided by the loudest
// peak and kept within 0.08…1. Reads the file, so call it off the main thread. Empty when the
// file can't be read.
QList<double> loadWaveformSamples(const QString &path, int bucketCount);
