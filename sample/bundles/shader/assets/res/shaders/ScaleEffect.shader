{ "name": "Custom/ScaleEffect", "properties": ["_MainTex", "_Scale"], "renderQueue": 3000 }
