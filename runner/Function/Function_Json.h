// The JSON, CSV and ZIP built-ins of the file group.
#pragma once

// Registers json_encode, json_decode, zip_unzip and load_csv.
void RegisterJsonFunctions();
