define = {}
