/*
 * Registers the network layer's types with a Lua state, so that scripts can build and read byte
 * buffers, drive the connection and compare event codes. The three bindings serve one loop: a
 * script fills a ByteBuffer and passes it to SendMessage, while events wait in the manager's
 * queues until its fixed step dispatches them with a code that Protocal names. Registration itself
 * creates no buffer and opens no connection.
 */
#include "network/network_lua.h"

#include <memory>
#include <string_view>

#include "engine/lua/lua_state.h"
#include "network/byte_buffer.h"
#include "network/network_manager.h"
#include "network/protocal.h"

namespace Brimwick {

// Buffers are handed over as shared pointers, so one that a script queues with AddEvent stays
// alive in the queue even after the script drops its own reference.
void BindNetwork(engine::LuaState& lua) {
  using Buffer = std::shared_ptr<ByteBuffer>;
  // New(), New(nil): a write buffer; New(bytes): a read buffer over a script byte string.
  engine::LuaClass<ByteBuffer>(lua, "Brimwick.ByteBuffer")
      .Static("New", [] { return std::make_shared<ByteBuffer>(); })
      .Static("New",
              [](engine::LuaRef none) -> Buffer {
                // A reference that is alive holds some value. Refusing it here turns a wrong
                // argument into a script error instead of an empty write buffer.
                if (none.IsAlive())
                  throw engine::ArgumentError("ByteBuffer.New takes a byte string or nothing");
                return std::make_shared<ByteBuffer>();
              })
      .Static("New", [](std::string_view bytes) { return std::make_shared<ByteBuffer>(bytes); })
      .Method("Close", &ByteBuffer::Close)
      .Method("WriteByte", &ByteBuffer::WriteByte)
      .Method("WriteShort", &ByteBuffer::WriteShort)
      .Method("WriteInt", &ByteBuffer::WriteInt)
      .Method("WriteLong", &ByteBuffer::WriteLong)
      .Method("WriteFloat", &ByteBuffer::WriteFloat)
      .Method("WriteDouble", &ByteBuffer::WriteDouble)
      .Method("WriteString", &ByteBuffer::WriteString)
      .Method("WriteBytes", &ByteBuffer::WriteBytes)
      .Method("WriteBuffer", &ByteBuffer::WriteBuffer)
      .Method("ReadByte", &ByteBuffer::ReadByte)
      .Method("ReadShort", &ByteBuffer::ReadShort)
      .Method("ReadInt", &ByteBuffer::ReadInt)
      .Method("ReadLong", &ByteBuffer::ReadLong)
      .Method("ReadFloat", &ByteBuffer::ReadFloat)
      .Method("ReadDouble", &ByteBuffer::ReadDouble)
      .Method("ReadString", &ByteBuffer::ReadString)
      .Method("ReadBytes", &ByteBuffer::ReadBytes)
      .Method("ReadBuffer", &ByteBuffer::ReadBuffer)
      .Method("ReadPbBuffer", &ByteBuffer::ReadPbBuffer)
      .Method("ToBytes", &ByteBuffer::ToBytes)
      .Method("Flush", &ByteBuffer::Flush)
      .Method("SeekToBegin", &ByteBuffer::SeekToBegin)
      .Property("Length", &ByteBuffer::Length);

  // inGame and isKickOut are plain fields, so a script's write takes effect at the manager's next
  // check of them. lastMessageCount moves only when a drain finds both waiting events and a
  // finished window: with countDuration 1, 40 events dispatched from second 10 show up as 40 at a
  // drain at 11.2, and while nothing arrives the old number stays.
  engine::LuaClass<NetworkManager>(lua)
      .Method("OnInit", &NetworkManager::OnInit)
      .Method("Close", &NetworkManager::Close)
      .Static("AddEvent", [](int code, Buffer data) { NetworkManager::AddEvent(code, std::move(data)); })
      .Method("SendConnect", &NetworkManager::SendConnect)
      .Method("StartHeartBeat", &NetworkManager::StartHeartBeat)
      .Method("KickOut", &NetworkManager::KickOut)
      .Method("SendMessage", &NetworkManager::SendMessage)
      .Method("AddGamePauseEvent",
              [](NetworkManager& m, engine::LuaFunction f) {
                // There is a single slot, so a second call replaces the first handler, and
                // NetworkManager::Close empties it. The int is the SDK status read before a resume
                // sets it back to None.
                m.AddGamePauseEvent(f.ToDelegate<void(bool, int)>());
              })
      .Method("RemoveGamePauseEvent", &NetworkManager::RemoveGamePauseEvent)
      .Field("countDuration", &NetworkManager::countDuration)
      .Property("inBackground", &NetworkManager::inBackground)
      .StaticField("inGame", &NetworkManager::inGame)
      .StaticField("isKickOut", &NetworkManager::isKickOut)
      .Property("lostConnect", &NetworkManager::lostConnect)
      .Property("lastMessageCount", &NetworkManager::lastMessageCount);

  // While inGame is set, the manager uses up a LostConnect event to start a reconnect and does not
  // dispatch it, so a script waiting for that code in game should watch BeginReconnect, queued
  // about a second later.
  engine::LuaClass<Protocal>(lua, "Brimwick.Protocal")
      .StaticField("Connect", &Protocal::Connect)
      .StaticField("Exception", &Protocal::Exception)
      .StaticField("Disconnect", &Protocal::Disconnect)
      .StaticField("Message", &Protocal::Message)
      .StaticField("Reconnected", &Protocal::Reconnected)
      .StaticField("BeginReconnect", &Protocal::BeginReconnect)
      .StaticField("KickOut", &Protocal::KickOut)
      .StaticField("PingUpdate", &Protocal::PingUpdate)
      .StaticField("AccountConflict", &Protocal::AccountConflict)
      .StaticField("HeartBeat2Server", &Protocal::HeartBeat2Server)
      .StaticField("WeakMessage", &Protocal::WeakMessage)
      .StaticField("MaxReconnCountReached", &Protocal::MaxReconnCountReached)
      .StaticField("LostConnect", &Protocal::LostConnect)
      .StaticField("HeartBeatTimeout", &Protocal::HeartBeatTimeout);
}

}  // namespace Brimwick
