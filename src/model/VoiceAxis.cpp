#include "model/VoiceAxis.h"
