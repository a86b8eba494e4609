#pragma once

#include "app/AppState.h"
#include "platform/fake/FakeClock.h"
#include "model/Note.h"
