#pragma once
// Makes the shader property sets known: the data type ShaderAsset (so bundles decode its entries) and the
// component ShaderSetting.

// Registers them; calling it again changes nothing. Call it at start, before bundles load.
void RegisterShadingTypes();
