-- Shared constants of the sample scripts.
Define = {
  GAME_NAME = "zr5 sample",
  SAMPLE_USER = "guest",
}
