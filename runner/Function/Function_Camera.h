// Camera and view built-ins: creating, destroying, applying and querying
// cameras, their matrices and fields, and the view settings of the running room.
#pragma once

void RegisterCameraFunctions();
