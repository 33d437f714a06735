-- A protocol handler of the sample: registers itself with the game module.
Game.handlers = Game.handlers or {}
table.insert(Game.handlers, "login")
