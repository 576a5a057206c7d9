// Stand-ins of the buffer-sound, play-queue and recording layer, which is not
// built yet: the voices report to it, the tick runs its recorder pass.
#include "Sound/Audio_Main.h"

void Audio_QueueReportProcessed(SAudioVoice*, int32_t, int32_t) {}
void Audio_RecorderPass() {}
