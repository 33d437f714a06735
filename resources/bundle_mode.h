#pragma once
// Whether assets come from bundles (the build constant AssetBundleMode, true in this build). Outside bundle
// mode the bundle manager's routines end at once and the resource facade's bundle loads answer none.
//
// The switch belongs beside the other modes of Brimwick::AppConst (foundation/app_const.h); until it is
// there, it lives here and every reader goes through this one name.

namespace Quillmore::Resources {

inline bool AssetBundleMode = true;

}  // namespace Quillmore::Resources
