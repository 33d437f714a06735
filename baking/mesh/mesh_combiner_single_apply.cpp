// Writing the single combiner's buffers into its mesh, showing and hiding objects, re-reading objects already
// combined, refitting a skinned result's bounds, and building the result object with its renderer child.

#include <fmt/format.h>

#include <algorithm>

#include "baking/kx_version.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "baking/texture_bake_results.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

// Short form: requests exactly the channels the combiner is set to produce. Since the doXxx()
// settings are themselves passed as the requests, the "flag was set but not generated" errors in
// the long form cannot arise from here. Bone data is requested only for a skinned result.
void MeshCombinerSingle::Apply(const GenerateUV2Delegate& uv2GenerationMethod) {
  Apply(true, true, doNorm(), doTan(), doUV(), doUV2(), doUV3(), doUV4(), doCol(),
        renderType() == KX_RenderType::skinnedMeshRenderer, doBlendShapes(), uv2GenerationMethod);
}

// Expects _textureBakeResults to be set, which both callers check first. With multiple materials,
// list k becomes submesh k, matching the material order used in BuildSceneHierarch. Otherwise only
// the first list is written, and an empty combiner writes an empty list so that no old triangles
// stay in submesh 0.
void MeshCombinerSingle::WriteTriangles(engine::Mesh& mesh) const {
  const std::vector<std::vector<int>> tris = GetSubmeshTrisWithShowHideApplied();
  if (_textureBakeResults->doMultiMaterial) {
    mesh.SetSubMeshCount(static_cast<int>(tris.size()));
    for (std::size_t k = 0; k < tris.size(); ++k) mesh.SetTriangles(tris[k], static_cast<int>(k));
  } else {
    mesh.SetTriangles(tris.empty() ? std::vector<int>{} : tris[0], 0);
  }
}

// Long form: copies the chosen buffers into the mesh and leaves the buffers themselves unchanged,
// so it can be called again with other flags. The order matters: clearing comes first, then
// vertices, then the triangles that index them, then the other channels, and bounds last.
void MeshCombinerSingle::Apply(bool triangles, bool vertices, bool normals_, bool tangents_, bool uvs_, bool uv2,
                               bool uv3, bool uv4, bool colors_, bool bones_, bool blendShapesFlag,
                               const GenerateUV2Delegate& uv2GenerationMethod) {
  // Only the quick and robust levels run this check. A failure returns before the mesh has been
  // touched.
  if ((validationLevel() == KXValidationLevel::quick || validationLevel() == KXValidationLevel::robust) &&
      !ValidateTargRendererAndMeshAndResultSceneObj())
    return;
  if (!_mesh || !_mesh->IsAlive()) {
    Log::Error("Need to add objects to this kexforge before calling Apply or ApplyAll");
    return;
  }
  engine::Mesh& mesh = *_mesh;
  if (LOG_LEVEL() >= KXLogLevel::trace)
    Log::Info(fmt::format(
        "Apply called tri={} vert={} norm={} tan={} uv={} col={} uv3={} uv4={} uv2={} bone={} blendShape{} meshID={}",
        BoolText(triangles), BoolText(vertices), BoolText(normals_), BoolText(tangents_), BoolText(uvs_),
        BoolText(colors_), BoolText(uv3), BoolText(uv4), BoolText(uv2), BoolText(bones_), blendShapes.size(),
        mesh.GetInstanceID()));
  if (triangles) {
    // True only when triangles are the sole channel requested; one more channel flag makes it
    // false. blendShapesFlag plays no part in the choice.
    const bool keepLayout = !(vertices || normals_ || tangents_ || uvs_ || colors_ || uv3 || uv4 || uv2 || bones_);
    mesh.Clear(keepLayout);
  } else if (mesh.VertexCount() != static_cast<int>(verts.size())) {
    // With no triangles being written, the mesh is emptied only if its size no longer matches the
    // buffers. If it held 120 vertices and verts now has 96, leftover indices could point past
    // vertex 95.
    mesh.Clear(false);
  }
  engine::Renderer* target = targetRenderer();
  if (vertices) {
    if (!verts.empty()) {
      // Recentring moves the mesh's origin to the middle of its bounding box and the object to
      // that same point, so the two shifts cancel out. Vertices spanning x = 10 to 14 give c.x =
      // 12: the mesh stores -2 to 2 and the target sits at 12. The cancelling relies on a target
      // without rotation or scale.
      if (renderType() == KX_RenderType::meshRenderer && recenterVertsToBoundsCenter()) {
        Vector3 mx = verts[0], mn = verts[0];
        for (const Vector3& v : verts) {
          mx = Vector3::Max(mx, v);
          mn = Vector3::Min(mn, v);
        }
        const Vector3 c = (mx + mn) * 0.5f;
        // The shift is made on a copy. verts has to stay in world space, because
        // _updateSceneObject writes world positions into it and the next Apply computes the centre
        // from it again.
        std::vector<Vector3> centred(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i) centred[i] = verts[i] - c;
        mesh.vertices = std::move(centred);
        if (target) target->GetTransform()->SetPosition(c);
      } else {
        // The vertices are already world positions, so the target must sit at the origin; any
        // other position would be added on top of them.
        if (target) target->GetTransform()->SetPosition(Vector3());
        mesh.vertices = verts;
      }
    } else {
      mesh.vertices.clear();
    }
  }
  if (!_textureBakeResults) Log::Error("Material Bake Result was not set.");
  // Follows the vertex write so that the indices refer to vertices the mesh already holds. Without
  // bake results the error above is logged, triangles are skipped and the remaining channels are
  // still written.
  if (triangles && _textureBakeResults) WriteTriangles(mesh);
  // The same pattern holds for each channel below: the argument says what the caller wants
  // written, the doXxx() setting says whether the buffer was produced. A request without a buffer
  // is logged and that channel of the mesh is left alone, while the rest of the call carries on.
  if (normals_) {
    if (doNorm())
      mesh.normals = normals;
    else
      Log::Error("normal flag was set in Apply but Kexforge didn't generate normals");
  }
  if (tangents_) {
    if (doTan())
      mesh.tangents = tangents;
    else
      Log::Error("tangent flag was set in Apply but Kexforge didn't generate tangents");
  }
  if (uvs_) {
    if (doUV())
      mesh.uv[0] = uvs;
    else
      Log::Error("uv flag was set in Apply but Kexforge didn't generate uvs");
  }
  if (colors_) {
    if (doCol())
      mesh.colors = colors;
    else
      Log::Error("color flag was set in Apply but Kexforge didn't generate colors");
  }
  if (uv3) {
    if (doUV3())
      KXVersion::MeshAssignUV3(mesh, uv3s);
    else
      Log::Error("uv3 flag was set in Apply but Kexforge didn't generate uv3s");
  }
  if (uv4) {
    if (doUV4())
      KXVersion::MeshAssignUV4(mesh, uv4s);
    else
      Log::Error("uv4 flag was set in Apply but Kexforge didn't generate uv4s");
  }
  if (uv2) {
    if (doUV2())
      mesh.uv[1] = uv2s;
    else
      Log::Error(std::string("uv2 flag was set in Apply but lightmapping option was set to ") +
                 LightmapOptionName(lightmapOption()));
  }
  // Runs whatever channel flags were passed, since it depends only on the lightmap option. It
  // comes after vertices and triangles because the delegate works on the mesh as filled so far.
  if (lightmapOption() == KX2_LightmapOptions::generate_new_UV2_layout) {
    if (renderType() == KX_RenderType::meshRenderer) {
      if (uv2GenerationMethod) {
        uv2GenerationMethod(mesh, uv2UnwrappingParamsHardAngle, uv2UnwrappingParamsPackMargin);
        if (LOG_LEVEL() >= KXLogLevel::trace) Log::Info("generating new UV2 layout for the combined mesh ");
      } else {
        Log::Error("No GenerateUV2Delegate method was supplied. UV2 cannot be generated.");
      }
    } else if (LOG_LEVEL() >= KXLogLevel::warn) {
      Log::Warning("UV2 cannot be generated for SkinnedMeshRenderer objects.");
    }
  }
  if (renderType() == KX_RenderType::skinnedMeshRenderer)
    if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target)) {
      // A combiner with no vertices has nothing to draw, so its renderer is switched off; the next
      // Apply with vertices switches it on again.
      smr->SetEnabled(!verts.empty());
      // Switching it on and back makes the renderer take the new mesh's bounds.
      const bool before = smr->updateWhenOffscreen;
      smr->updateWhenOffscreen = true;
      smr->updateWhenOffscreen = before;
    }
  if (bones_) {
    // The weights refer to bones by their index in the combiner's bones list, the same list
    // BuildSceneHierarch hands to the renderer. Reordering one without the other would attach
    // vertices to the wrong bones.
    mesh.bindposes = bindPoses;
    mesh.boneWeights = boneWeights;
  }
  // Blend shapes are written when asked: the buffers hold them, and a combined skinned mesh without them
  // would lose its sources' shapes.
  if (blendShapesFlag && doBlendShapes()) {
    // Frames are added below, not replaced, so the shapes of an earlier Apply have to go first or
    // they would pile up under the same names.
    mesh.ClearBlendShapes();
    for (const KXBlendShape& shape : blendShapes) {
      const auto dgo = _instance2combined_map.find(shape.sceneObjectID);
      // A shape whose source object is no longer in the combined map has no vertex range to be
      // placed in, so it is left out.
      if (dgo == _instance2combined_map.end()) continue;
      const auto at = static_cast<std::size_t>(dgo->second->vertIdx);
      const auto count = static_cast<std::size_t>(dgo->second->numVerts);
      // A shape's name is unique in the combined mesh: the source object's id keeps two sources apart.
      const std::string name = fmt::format("{}.{}", shape.sceneObjectID, shape.name);
      for (const auto& frame : shape.frames) {
        // Each frame must cover the whole combined mesh, not just its source object. With 300
        // combined vertices and a source at vertIdx 100 with 40 vertices, entries 100 to 139
        // receive the deltas and the others keep the default Vector3, so the shape does not move
        // other objects. The min() guards against a frame whose arrays are shorter than the
        // source's vertex count; the remainder also stays at the default.
        std::vector<Vector3> dv(verts.size()), dn(verts.size()), dt(verts.size());
        std::copy_n(frame->vertices.begin(), std::min(count, frame->vertices.size()), dv.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy_n(frame->normals.begin(), std::min(count, frame->normals.size()), dn.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy_n(frame->tangents.begin(), std::min(count, frame->tangents.size()), dt.begin() + static_cast<std::ptrdiff_t>(at));
        mesh.AddBlendShapeFrame(name, frame->frameWeight, std::move(dv), std::move(dn), std::move(dt));
      }
    }
  }
  // Bounds depend on positions, so a call that writes only channels such as colours or UVs skips
  // this.
  if (triangles || vertices) {
    if (LOG_LEVEL() >= KXLogLevel::trace) Log::Info("recalculating bounds on mesh.");
    mesh.RecalculateBounds();
  }
}

// Makes the show flags set by ShowHideSceneObjects visible by rewriting the triangle lists. Call
// it after changing the flags: until then, or until an Apply that writes triangles, the mesh keeps
// drawing the earlier selection.
void MeshCombinerSingle::ApplyShowHide() {
  if ((validationLevel() == KXValidationLevel::quick || validationLevel() == KXValidationLevel::robust) &&
      !ValidateTargRendererAndMeshAndResultSceneObj())
    return;
  if (!_mesh || !_mesh->IsAlive()) {
    Log::Error("Need to add objects to this kexforge before calling ApplyShowHide");
    return;
  }
  if (renderType() == KX_RenderType::meshRenderer) {
    _mesh->Clear(true);
    _mesh->vertices = verts;
  }
  // Without bake results there is no telling how many result submeshes to write.
  if (!_textureBakeResults)
    Log::Error("Material Bake Result was not set.");
  else
    WriteTriangles(*_mesh);
  if (LOG_LEVEL() >= KXLogLevel::trace) Log::Info("ApplyShowHide");
}

bool MeshCombinerSingle::ShowHideSceneObjects(const SceneObjectList* toShow, const SceneObjectList* toHide) {
  return _showHide(toShow, toHide);
}

// Changes only the show flags of the records; buffers and mesh stay as they are. Either list may
// be null, which counts as empty. Returns false, with no flag changed, if one object in either
// list is not part of the combined mesh.
bool MeshCombinerSingle::_showHide(const SceneObjectList* goToShow, const SceneObjectList* goToHide) {
  static const SceneObjectList kNone;
  const SceneObjectList& show = goToShow ? *goToShow : kNone;
  const SceneObjectList& hide = goToHide ? *goToHide : kNone;
  _initialize();
  // Looks an object up by instance ID. An empty handle gives nullptr just like an unknown object,
  // so it makes the whole call fail.
  const auto find = [this](const engine::Handle<engine::SceneObject>& go) -> DynamicSceneObject* {
    DynamicSceneObject* dgo = nullptr;
    return go && instance2Combined_MapTryGetValue(go->GetInstanceID(), dgo) ? dgo : nullptr;
  };
  // Both lists are checked in full before the first flag is written, so a bad entry at the end
  // cannot leave the change half done. It also means the lookups further down cannot return null.
  for (const auto& go : hide)
    if (!find(go)) {
      if (LOG_LEVEL() >= KXLogLevel::warn)
        Log::Warning("Trying to hide an object " + ObjectText(go.Get()) +
                     " that is not in combined mesh. Did you initially bake with 'clear buffers after bake' enabled?");
      return false;
    }
  for (const auto& go : show)
    if (!find(go)) {
      if (LOG_LEVEL() >= KXLogLevel::warn)
        Log::Warning("Trying to show an object " + ObjectText(go.Get()) +
                     " that is not in combined mesh. Did you initially bake with 'clear buffers after bake' enabled?");
      return false;
    }
  // Hiding goes first, so an object named in both lists ends up shown.
  for (const auto& go : hide) find(go)->show = false;
  for (const auto& go : show) find(go)->show = true;
  return true;
}

// Builds one index list per submesh holding only the triangles of shown objects. The vertices of
// hidden objects stay in the mesh, so the indices that are kept need no renumbering. submeshTris
// itself is not altered, which is what lets a hidden object be shown again later.
std::vector<std::vector<int>> MeshCombinerSingle::GetSubmeshTrisWithShowHideApplied() const {
  const bool allShown = std::all_of(mbDynamicObjectsInCombinedMesh.begin(), mbDynamicObjectsInCombinedMesh.end(),
                                    [](const auto& dgo) { return dgo->show; });
  // Without hidden objects the stored lists are already the answer. An empty combiner also takes
  // this path, because all_of is true for an empty range.
  if (allShown) return submeshTris;
  std::vector<std::vector<int>> out(submeshTris.size());
  for (std::size_t k = 0; k < submeshTris.size(); ++k) {
    // A first pass adds up the sizes so that the list is allocated once.
    std::size_t total = 0;
    for (const auto& dgo : mbDynamicObjectsInCombinedMesh)
      if (dgo->show) total += static_cast<std::size_t>(dgo->submeshNumTris[k]);
    out[k].reserve(total);
    for (const auto& dgo : mbDynamicObjectsInCombinedMesh) {
      if (!dgo->show) continue;
      // submeshTriIdxs and submeshNumTris are used here as a start and a length in index entries,
      // not in triangles. If A occupies start 0, length 6 and B start 6, length 12, hiding A
      // leaves entries 6 to 17, copied unchanged.
      const auto start = submeshTris[k].begin() + dgo->submeshTriIdxs[k];
      out[k].insert(out[k].end(), start, start + dgo->submeshNumTris[k]);
    }
  }
  return out;
}

void MeshCombinerSingle::UpdateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                                            bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                                            bool updateUV3, bool updateUV4, bool updateColors, bool updateSkinningInfo) {
  _updateSceneObjects(gos, recalcBounds, updateVertices, updateNormals, updateTangents, updateUV, updateUV2, updateUV3,
                      updateUV4, updateColors, updateSkinningInfo);
}

// Re-reads objects already combined and overwrites their ranges in the buffers; it adds and
// removes nothing. The channel data reaches the mesh only through a later Apply.
void MeshCombinerSingle::_updateSceneObjects(const SceneObjectList* gos, bool recalcBounds, bool updateVertices,
                                             bool updateNormals, bool updateTangents, bool updateUV, bool updateUV2,
                                             bool updateUV3, bool updateUV4, bool updateColors,
                                             bool updateSkinningInfo) {
  if (!gos) {
    Log::Error("list of game objects cannot be null");
    return;
  }
  if (LOG_LEVEL() >= KXLogLevel::debug) Log::Info(fmt::format("UpdateSceneObjects called on {} objects.", gos->size()));
  _initialize();
  if (_mesh->VertexCount() > 0 && _instance2combined_map.empty())
    Log::Warning(
        "There were vertices in the combined mesh but nothing in the Kexforge buffers. If you are trying to bake in "
        "the editor and modify at runtime, make sure 'Clear Buffers After Bake' is unchecked.");
  // One cache serves the whole batch and is discarded when the call returns, so a later update
  // reads the source meshes afresh.
  MeshChannelsCache cache(*this);
  for (const auto& go : *gos) {
    if (!go) {
      // A source destroyed since it was added has nothing left to read.
      Log::Error("An object to update is none or has been destroyed since it was added");
      continue;
    }
    // A failure while reading one object is logged and the loop moves on to the next. Channels of
    // that object written before the failure keep their new values.
    try {
      _updateSceneObject(go.Get(), updateVertices, updateNormals, updateTangents, updateUV, updateUV2, updateUV3,
                         updateUV4, updateColors, updateSkinningInfo, cache);
    } catch (const engine::Error& e) {
      Log::Error(e.what());
    }
  }
  if (recalcBounds) _mesh->RecalculateBounds();
}

// Overwrites one object's slice of each requested buffer, from vertIdx for numVerts entries. All
// checks on the object and its mesh come before the first write, so a refused object leaves the
// buffers untouched.
void MeshCombinerSingle::_updateSceneObject(engine::SceneObject* go, bool updateVertices, bool updateNormals,
                                            bool updateTangents, bool updateUV, bool updateUV2, bool updateUV3,
                                            bool updateUV4, bool updateColors, bool updateSkinningInfo,
                                            MeshChannelsCache& meshChannelCache) {
  DynamicSceneObject* dgo = nullptr;
  if (!instance2Combined_MapTryGetValue(go->GetInstanceID(), dgo)) {
    Log::Error("Object " + ObjectText(go) + " has not been added");
    return;
  }
  const std::shared_ptr<engine::Mesh> mesh = KexforgeUtility::GetMesh(go);
  // The slice has a fixed size and other objects' data may follow it directly. An object added
  // with 40 vertices that now has 41 would overwrite its neighbour's first vertex, and one with 39
  // would be read past its end.
  if (!mesh || !mesh->IsAlive() || mesh->VertexCount() != dgo->numVerts) {
    Log::Error("Object " + ObjectText(go) +
               " source mesh has been modified since being added. To update it must have the same number of verts");
    return;
  }
  // The buffers are written at the record's range by index: a mesh whose channels or triangles no longer
  // fit its positions is not read.
  if (const std::string fault = mesh->Fault(); !fault.empty()) {
    Log::Error("Object " + ObjectText(go) + " cannot be updated: its mesh does not hold together: " + fault);
    return;
  }
  const std::size_t at = static_cast<std::size_t>(dgo->vertIdx);
  const std::size_t n = static_cast<std::size_t>(dgo->numVerts);
  // These two channels go through helpers that receive the record as well as the mesh, whereas
  // colours, uv3 and uv4 below are copied as they are.
  if (doUV() && updateUV) _copyAndAdjustUVsFromMesh(*dgo, *mesh, dgo->vertIdx, meshChannelCache);
  if (doUV2() && updateUV2) _copyAndAdjustUV2FromMesh(*dgo, *mesh, dgo->vertIdx, meshChannelCache);
  if (renderType() == KX_RenderType::skinnedMeshRenderer && updateSkinningInfo) {
    engine::Renderer* r = KexforgeUtility::GetRenderer(go);
    const std::vector<engine::BoneWeight>* weights = meshChannelCache.GetBoneWeights(r, dgo->numVerts);
    const std::optional<BoneList> sourceBones = _getBones(r);
    // If either the weights or the source's bone list cannot be had, the skinning data stays as it
    // was and the other channels are still updated.
    if (weights && sourceBones) {
      for (std::size_t i = 0; i < weights->size() && i < n; ++i) {
        const engine::BoneWeight& sw = (*weights)[i];
        engine::BoneWeight& cw = boneWeights[at + i];
        const auto sb = static_cast<std::size_t>(sw.boneIndex0);
        const auto cb = static_cast<std::size_t>(cw.boneIndex0);
        // The source index counts in the object's own bone list, the combined one in the shared
        // list, so the numbers may differ while the bone is the same. Source index 2 and combined
        // index 17 match if both entries point to one bone. The range tests come first to keep
        // either lookup from leaving its list.
        const bool same = sw.boneIndex0 >= 0 && sb < sourceBones->size() && cw.boneIndex0 >= 0 && cb < bones.size() &&
                          (*sourceBones)[sb].Get() == bones[cb].Get();
        if (!same) {
          Log::Error(
              "Detected that some of the boneweights reference different bones than when initial added. Boneweights "
              "must reference the same bones " +
              dgo->name);
          // Stops the weight update at the first mismatch: vertices before it keep their new
          // weights, later ones the old. Positions and the other channels are still updated below.
          break;
        }
        // Only the weights are copied. The source's bone indices would be wrong here, because the
        // combined indices point into the shared bones list.
        cw.weight0 = sw.weight0;
        cw.weight1 = sw.weight1;
        cw.weight2 = sw.weight2;
        cw.weight3 = sw.weight3;
      }
    }
  }
  // Taken at the time of the call, so an object that has moved since it was added lands at its new
  // place. The buffers hold world-space data, and thus positions, normals and tangents all go
  // through this matrix.
  const Matrix4x4 M = go->GetTransform()->LocalToWorldMatrix();
  if (updateVertices) {
    const std::vector<Vector3>& sv = meshChannelCache.GetVertices(*mesh);
    for (std::size_t i = 0; i < n; ++i) verts[at + i] = M.MultiplyPoint3x4(sv[i]);
  }
  if (doNorm() && updateNormals) {
    const std::vector<Vector3>& sn = meshChannelCache.GetNormals(*mesh);
    // Directions are transformed without the translation and brought back to unit length, because
    // scale stretches them: under a uniform scale of 2, (0, 1, 0) becomes (0, 2, 0) and is
    // normalized to (0, 1, 0).
    for (std::size_t i = 0; i < n; ++i) normals[at + i] = M.MultiplyVector(sn[i]).Normalized();
  }
  if (doTan() && updateTangents) {
    const std::vector<Vector4>& st = meshChannelCache.GetTangents(*mesh);
    for (std::size_t i = 0; i < n; ++i) {
      const Vector3 t = M.MultiplyVector(Vector3(st[i].x, st[i].y, st[i].z)).Normalized();
      // Only x, y and z form a direction. w carries the handedness of the tangent frame, so it is
      // passed through untouched.
      tangents[at + i] = Vector4(t.x, t.y, t.z, st[i].w);
    }
  }
  if (doCol() && updateColors) {
    const auto& c = meshChannelCache.GetColors(*mesh);
    std::copy_n(c.begin(), n, colors.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (doUV3() && updateUV3) {
    const auto& c = meshChannelCache.GetUv3(*mesh);
    std::copy_n(c.begin(), n, uv3s.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (doUV4() && updateUV4) {
    const auto& c = meshChannelCache.GetUv4(*mesh);
    std::copy_n(c.begin(), n, uv4s.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void MeshCombinerSingle::UpdateSkinnedMeshApproximateBounds() {
  UpdateSkinnedMeshApproximateBoundsFromBounds();
}

// Refits the bounds from the bone list. A combiner with neither bones nor vertices returns
// silently, as there is nothing to fit; vertices without bones give a warning. The other refusals
// are also only warnings, so a caller cannot tell from a result whether the bounds changed.
void MeshCombinerSingle::UpdateSkinnedMeshApproximateBoundsFromBones() {
  const bool warn = LOG_LEVEL() >= KXLogLevel::warn;
  if (outputOption() == KX2_OutputOptions::bakeMeshAssetsInPlace) {
    if (warn) Log::Warning("Can't UpdateSkinnedMeshApproximateBounds when output type is bakeMeshAssetsInPlace");
    return;
  }
  if (bones.empty()) {
    if (!verts.empty() && warn)
      Log::Warning("No bones in SkinnedMeshRenderer. Could not UpdateSkinnedMeshApproximateBounds.");
    return;
  }
  engine::Renderer* target = targetRenderer();
  if (!target) {
    if (warn) Log::Warning("Target Renderer is not set. No point in calling UpdateSkinnedMeshApproximateBounds.");
    return;
  }
  auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target);
  // The type has to match exactly: a class derived from SkinnedMeshRenderer passes the cast but is
  // still turned away by the typeid comparison. The null test must stay first, though target
  // itself is known to be set here.
  if (!smr || typeid(*target) != typeid(engine::SkinnedMeshRenderer)) {
    if (warn) Log::Warning("Target Renderer is not a SkinnedMeshRenderer. No point in calling UpdateSkinnedMeshApproximateBounds.");
    return;
  }
  UpdateSkinnedMeshApproximateBoundsFromBonesStatic(bones, *smr);
}

// The variant behind UpdateSkinnedMeshApproximateBounds. It works from the combined source objects
// instead of the bones, so those objects have to be at hand when it is called.
void MeshCombinerSingle::UpdateSkinnedMeshApproximateBoundsFromBounds() {
  const bool warn = LOG_LEVEL() >= KXLogLevel::warn;
  if (outputOption() == KX2_OutputOptions::bakeMeshAssetsInPlace) {
    if (warn) Log::Warning("Can't UpdateSkinnedMeshApproximateBoundsFromBounds when output type is bakeMeshAssetsInPlace");
    return;
  }
  if (verts.empty() || mbDynamicObjectsInCombinedMesh.empty()) {
    if (!verts.empty() && warn)
      Log::Warning("Nothing in SkinnedMeshRenderer. CoudNotUpdateSkinnedMeshApproximateBoundsFromBounds.");
    return;
  }
  engine::Renderer* target = targetRenderer();
  if (!target) {
    if (warn) Log::Warning("Target Renderer is not set. No point in calling UpdateSkinnedMeshApproximateBoundsFromBounds.");
    return;
  }
  auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(target);
  if (!smr || typeid(*target) != typeid(engine::SkinnedMeshRenderer)) {
    if (warn)
      Log::Warning(
          "Target Renderer is not a SkinnedMeshRenderer. No point in calling UpdateSkinnedMeshApproximateBoundsFromBounds.");
    return;
  }
  UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(objectsInCombinedMesh, *smr);
}

// Creates the result object only if none is set, so repeated calls keep using the same root.
// Whatever BuildSceneHierarch returns becomes the target renderer, including nullptr when it
// refuses.
void MeshCombinerSingle::BuildSceneMeshObject(const SceneObjectList* gos, bool createNewChild) {
  if (!resultSceneObject()) resultSceneObject(engine::SceneObject::Create("CombinedMesh-" + name()));
  targetRenderer(BuildSceneHierarch(*this, resultSceneObject(), GetMesh(), createNewChild, gos));
}

// Finds or creates the child of root that carries the result, gives it the renderer kind the
// combiner is set to, and attaches materials, bones and mesh. Each refusal returns nullptr before
// a child is created or a component removed, so the hierarchy under root is then unchanged.
engine::Renderer* MeshCombinerSingle::BuildSceneHierarch(MeshCombinerSingle& mom, engine::SceneObject* root,
                                                         const std::shared_ptr<engine::Mesh>& m, bool createNewChild,
                                                         const SceneObjectList* objsToBeAdded) {
  if (mom.LOG_LEVEL() >= KXLogLevel::trace)
    Log::Info(std::string("Building Scene Hierarchy createNewChild=") + BoolText(createNewChild));
  if (!root) {
    Log::Error("root was null.");
    return nullptr;
  }
  if (!mom.textureBakeResults()) {
    Log::Error("textureBakeResults must be set.");
    return nullptr;
  }
  // The renderer belongs on a child, which is the only place the search below looks for it.
  if (root->GetComponent<engine::Renderer>()) {
    Log::Error("root game object cannot have a renderer component");
    return nullptr;
  }
  engine::SceneObject* child = nullptr;
  // Reuse is tried in order: the object of the current target renderer, then a single renderer
  // found beneath root. With several candidates there is no telling which one is the result, so
  // the call gives up.
  if (!createNewChild) {
    if (engine::Renderer* target = mom.targetRenderer()) {
      child = target->GetSceneObject();
    } else {
      std::vector<engine::Renderer*> below;
      for (engine::Transform* t : root->GetTransform()->Children())
        for (engine::Renderer* r : t->GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true)) below.push_back(r);
      if (below.size() > 1) {
        Log::Error(
            "Result Scene Object had multiple child objects with renderers attached. Only one allowed. Try using a "
            "game object with no children as the Result Scene Object.");
        return nullptr;
      }
      if (below.size() == 1) {
        // A lone renderer deeper in the hierarchy is refused, since the result has to hang
        // directly under root.
        if (below[0]->GetTransform()->Parent() != root->GetTransform()) {
          Log::Error(
              "Target Renderer is not an immediate child of Result Scene Object. Try using a game object with no "
              "children as the Result Scene Object..");
          return nullptr;
        }
        child = below[0]->GetSceneObject();
      }
    }
  }
  // A target renderer that now sits under another parent is not pulled back; it is left where it
  // is and a new child is made in its place.
  if (child && child->GetTransform()->Parent() != root->GetTransform()) child = nullptr;
  if (!child) child = engine::SceneObject::Create(mom.name() + "-mesh", root->GetTransform());

  engine::Renderer* renderer = nullptr;
  engine::SkinnedMeshRenderer* smr = nullptr;
  if (mom.renderType() == KX_RenderType::skinnedMeshRenderer) {
    // A reused child may come from a build with the other render type. Its old components are
    // removed first so that the object does not end up with two kinds of renderer; the other
    // branch does the reverse.
    if (auto* mr = child->GetComponent<engine::MeshRenderer>()) engine::DestroyImmediate(mr);
    if (auto* mf = child->GetComponent<engine::MeshFilter>()) engine::DestroyImmediate(mf);
    smr = child->GetOrAddComponent<engine::SkinnedMeshRenderer>();
    renderer = smr;
  } else {
    if (auto* s = child->GetComponent<engine::SkinnedMeshRenderer>()) engine::DestroyImmediate(s);
    child->GetOrAddComponent<engine::MeshFilter>();
    renderer = child->GetOrAddComponent<engine::MeshRenderer>();
  }
  const TextureBakeResults& tbr = *mom.textureBakeResults();
  if (tbr.doMultiMaterial) {
    std::vector<std::shared_ptr<engine::Material>> materials;
    // The order must follow resultMaterials, because WriteTriangles puts triangle list k into
    // submesh k and material k draws it.
    for (const MultiMaterial& mm : tbr.resultMaterials) materials.push_back(mm.combinedMaterial);
    renderer->SetSharedMaterials(std::move(materials));
    if (smr) {
      smr->bones = mom.bones;
      const bool before = smr->updateWhenOffscreen;
      smr->updateWhenOffscreen = true;
      smr->updateWhenOffscreen = before;
    }
  } else {
    renderer->SetSharedMaterials({tbr.resultMaterial});
    renderer->SetSharedMaterial(tbr.resultMaterial);
    if (smr) smr->bones = mom.bones;
  }
  // A skinned renderer holds its mesh itself, while a plain one takes it from the MeshFilter,
  // which the branch above has made sure exists.
  if (smr)
    smr->sharedMesh = m;
  else
    child->GetComponent<engine::MeshFilter>()->sharedMesh = m;
  renderer->lightmapIndex = mom.GetLightmapIndex();
  // Only these two lightmap options mark the child static. With the others the flag keeps its
  // present value, even on a reused child.
  if (mom.lightmapOption() == KX2_LightmapOptions::preserve_current_lightmapping ||
      mom.lightmapOption() == KX2_LightmapOptions::generate_new_UV2_layout)
    child->SetStatic(true);
  // Tag and layer are taken from the first object, so nothing is carried over when that handle is
  // empty. Empty handles later in the list are skipped.
  if (objsToBeAdded && !objsToBeAdded->empty() && (*objsToBeAdded)[0]) {
    const std::string tag = (*objsToBeAdded)[0]->Tag();
    const int layer = (*objsToBeAdded)[0]->Layer();
    bool sameTag = true, sameLayer = true;
    for (const auto& go : *objsToBeAdded) {
      if (!go) continue;
      sameTag = sameTag && go->Tag() == tag;
      sameLayer = sameLayer && go->Layer() == layer;
    }
    // Tag and layer are decided separately. Three objects on layer 8 with tags "A", "A" and "B"
    // pass on the layer but not the tag, and root and child keep the tags they had.
    if (sameTag) {
      root->SetTag(tag);
      child->SetTag(tag);
    }
    if (sameLayer) {
      root->SetLayer(layer);
      child->SetLayer(layer);
    }
  }
  child->GetTransform()->SetParent(root->GetTransform());
  return renderer;
}

}  // namespace Quillmore::Vorn::Core
